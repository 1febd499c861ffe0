#include "platform/win32/DescribeWin32FileError.h"

#include <cwctype>
#include <iterator>
#include <string_view>

#include "core/FileProblem.h"
#include "core/Texts.h"
#include "platform/win32/WideText.h"

namespace grablet {

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's winerror.h lacks.
constexpr DWORD kDiskQuotaExceeded = 1295;

FileProblem ProblemOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return FileProblem::None;
        // The folder, or the drive or share it was on, is not there (any more): a folder
        // renamed or deleted, a drive letter or a medium gone, a server or share gone.
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DEV_NOT_EXIST:
            return FileProblem::FolderMissing;
        case ERROR_DIRECTORY:
            return FileProblem::NotAFolder;
        case ERROR_ACCESS_DENIED:
        case ERROR_NETWORK_ACCESS_DENIED:
            return FileProblem::NoPermission;
        // A write-protected medium is the read-only file system of Linux.
        case ERROR_WRITE_PROTECT:
            return FileProblem::ReadOnly;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case kDiskQuotaExceeded:
            return FileProblem::DiskFull;
        case ERROR_FILE_TOO_LARGE:
            return FileProblem::FileTooLarge;
        case ERROR_FILENAME_EXCED_RANGE:
            return FileProblem::PathTooLong;
        // A file system or its driver without the call (a rename through the handle, say).
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return FileProblem::NotSupported;
        case ERROR_CRC:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
            return FileProblem::DeviceError;
        // Another program (a scanner, a backup or sync tool) holds the file or a range of it.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FileProblem::InUse;
        // Characters Windows or the folder's file system refuse in names (":", "?", "*"), or a
        // folder text that is no valid Unicode.
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_NO_UNICODE_TRANSLATION:
            return FileProblem::InvalidName;
        default:
            return FileProblem::Other;
    }
}

// Windows' own text for `error` in the user's language, without the line break and the full
// stop at its end (the reason stands in parentheses inside a sentence of its own).
std::string SystemText(DWORD error) {
    wchar_t buffer[512];
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    while (length > 0 && (std::iswspace(buffer[length - 1]) || buffer[length - 1] == L'.')) {
        --length;
    }
    if (length == 0) return texts::UnnamedSystemError(error);
    return Narrow(std::wstring_view(buffer, length));
}

}  // namespace

std::string DescribeWin32FileError(DWORD error) {
    const FileProblem problem = ProblemOf(error);
    if (problem == FileProblem::Other) return SystemText(error);
    return texts::FileProblemText(problem);
}

}  // namespace grablet
