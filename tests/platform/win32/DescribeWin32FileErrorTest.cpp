#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>

#include "platform/win32/DescribeWin32FileError.h"

namespace grablet {
namespace {

struct ErrorCase {
    const char* name;
    DWORD error;
    const char* words;
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class DescribeWin32FileErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The words are the Linux program's for the same cause (platform/posix/DescribeFileError),
// written out here so that a change on either side shows.
TEST_P(DescribeWin32FileErrorTest, TheSameWordsAsLinuxForTheSameCause) {
    EXPECT_EQ(DescribeWin32FileError(GetParam().error), GetParam().words);
}

constexpr char kMissing[] = "the folder does not exist; choose it again";
constexpr char kPermission[] = "no permission to write in the folder; choose another";
constexpr char kFull[] = "the disk is full; free some space";
constexpr char kDevice[] = "the disk or network share reported an error";
constexpr char kUnsupported[] =
    "the folder's file system cannot take new files this way; choose a folder on another disk";
constexpr char kInUse[] = "another program holds the file; close it or wait, then try again";
constexpr char kInvalidName[] =
    "the folder's path or the file's name has characters the folder's file system does not "
    "allow; choose another folder";

INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeWin32FileErrorTest,
    ::testing::Values(
        ErrorCase{"Success", ERROR_SUCCESS, ""},
        ErrorCase{"FileNotFound", ERROR_FILE_NOT_FOUND, kMissing},
        ErrorCase{"PathNotFound", ERROR_PATH_NOT_FOUND, kMissing},
        ErrorCase{"InvalidDrive", ERROR_INVALID_DRIVE, kMissing},
        ErrorCase{"NotReady", ERROR_NOT_READY, kMissing},
        ErrorCase{"BadNetPath", ERROR_BAD_NETPATH, kMissing},
        ErrorCase{"BadNetName", ERROR_BAD_NET_NAME, kMissing},
        ErrorCase{"DevNotExist", ERROR_DEV_NOT_EXIST, kMissing},
        ErrorCase{"Directory", ERROR_DIRECTORY, "the folder is not a folder; choose another"},
        ErrorCase{"AccessDenied", ERROR_ACCESS_DENIED, kPermission},
        ErrorCase{"NetworkAccessDenied", ERROR_NETWORK_ACCESS_DENIED, kPermission},
        ErrorCase{"WriteProtect", ERROR_WRITE_PROTECT,
                  "the folder's file system is read-only; choose another folder"},
        ErrorCase{"DiskFull", ERROR_DISK_FULL, kFull},
        ErrorCase{"HandleDiskFull", ERROR_HANDLE_DISK_FULL, kFull},
        // ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64 does not define.
        ErrorCase{"QuotaExceeded", 1295, kFull},
        ErrorCase{"FileTooLarge", ERROR_FILE_TOO_LARGE,
                  "the file would exceed the size this file system or a limit allows"},
        ErrorCase{"FilenameExcedRange", ERROR_FILENAME_EXCED_RANGE,
                  "the folder's path is too long; choose a shorter one"},
        ErrorCase{"NotSupported", ERROR_NOT_SUPPORTED, kUnsupported},
        ErrorCase{"InvalidFunction", ERROR_INVALID_FUNCTION, kUnsupported},
        ErrorCase{"Crc", ERROR_CRC, kDevice}, ErrorCase{"WriteFault", ERROR_WRITE_FAULT, kDevice},
        ErrorCase{"GenFailure", ERROR_GEN_FAILURE, kDevice},
        ErrorCase{"IoDevice", ERROR_IO_DEVICE, kDevice},
        ErrorCase{"NetnameDeleted", ERROR_NETNAME_DELETED, kDevice},
        ErrorCase{"UnexpNetErr", ERROR_UNEXP_NET_ERR, kDevice},
        ErrorCase{"SharingViolation", ERROR_SHARING_VIOLATION, kInUse},
        ErrorCase{"LockViolation", ERROR_LOCK_VIOLATION, kInUse},
        ErrorCase{"InvalidName", ERROR_INVALID_NAME, kInvalidName},
        ErrorCase{"BadPathname", ERROR_BAD_PATHNAME, kInvalidName},
        ErrorCase{"NoUnicodeTranslation", ERROR_NO_UNICODE_TRANSLATION, kInvalidName},
        // A code Windows has no text for: its number.
        ErrorCase{"Unnamed", 0x20001234, "system error 536875572"}),
    [](const ::testing::TestParamInfo<ErrorCase>& row) { return std::string(row.param.name); });

// A rarer code is told in Windows' own words, as a part of a sentence: without the line
// break and the full stop the system's text ends with.
TEST(DescribeWin32FileErrorTest, OtherCodesInTheSystemsOwnWords) {
    wchar_t system[256];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       ERROR_TOO_MANY_OPEN_FILES, 0, system, 256, nullptr);
    ASSERT_GT(length, 0u);
    const std::string words = DescribeWin32FileError(ERROR_TOO_MANY_OPEN_FILES);
    ASSERT_FALSE(words.empty());
    EXPECT_NE(words.back(), '.');
    EXPECT_NE(words.back(), '\n');
    EXPECT_NE(words.back(), ' ');
    EXPECT_EQ(words.front(), static_cast<char>(system[0]));
}

}  // namespace
}  // namespace grablet
