#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/posix/DescribeFileError.h"

namespace grablet {
namespace {

struct ErrnoCase {
    const char* name;
    int error;
    const char* words;
    friend void PrintTo(const ErrnoCase& c, std::ostream* os) { *os << c.name; }
};

class DescribeFileErrorTest : public ::testing::TestWithParam<ErrnoCase> {};

// The words are written out here, as the Windows program's table has them too
// (tests/platform/win32), so that a change on either side shows.
TEST_P(DescribeFileErrorTest, WordsTheUserCanActOn) {
    EXPECT_EQ(DescribeFileError(GetParam().error), GetParam().words);
}

constexpr char kPermission[] = "no permission to write in the folder; choose another";
constexpr char kFull[] = "the disk is full; free some space";

INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeFileErrorTest,
    ::testing::Values(
        ErrnoCase{"None", 0, ""},
        ErrnoCase{"ENOENT", ENOENT, "the folder does not exist; choose it again"},
        ErrnoCase{"ENOTDIR", ENOTDIR, "the folder is not a folder; choose another"},
        ErrnoCase{"EACCES", EACCES, kPermission}, ErrnoCase{"EPERM", EPERM, kPermission},
        ErrnoCase{"EROFS", EROFS, "the folder's file system is read-only; choose another folder"},
        ErrnoCase{"ENOSPC", ENOSPC, kFull}, ErrnoCase{"EDQUOT", EDQUOT, kFull},
        ErrnoCase{"EFBIG", EFBIG,
                  "the file would exceed the size this file system or a limit allows"},
        ErrnoCase{"ENAMETOOLONG", ENAMETOOLONG,
                  "the folder's path is too long; choose a shorter one"},
        ErrnoCase{"EOPNOTSUPP", EOPNOTSUPP,
                  "the folder's file system cannot take new files this way; choose a folder on "
                  "another disk"},
        ErrnoCase{"EIO", EIO, "the disk or network share reported an error"}),
    [](const ::testing::TestParamInfo<ErrnoCase>& row) { return std::string(row.param.name); });

TEST(DescribeFileErrorTest, RarerErrorsInTheSystemsOwnWords) {
    EXPECT_EQ(DescribeFileError(EMFILE), std::strerror(EMFILE));
}

}  // namespace
}  // namespace grablet
