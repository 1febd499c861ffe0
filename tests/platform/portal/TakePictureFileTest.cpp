#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "platform/portal/TakePictureFile.h"
#include "support/TempDir.h"

namespace grablet {
namespace {

enum class Kind {
    File,
    OldFile,
    OtherOwner,
    TwoLinks,
    Symlink,
    Directory,
    Fifo,
    Empty,
    TooBig,
    Missing
};

struct Case {
    const char* name;
    Kind kind;
    bool taken;
};

class TakePictureFileTest : public testing::TestWithParam<Case> {};

TEST_P(TakePictureFileTest, TakesOnlyARegularFileOfTheUsers) {
    const Case& c = GetParam();
    test::TempDir dir;
    const auto target = dir.path() / "target.png";
    const auto named = dir.path() / "named.png";
    std::set<std::string> before{"named.png"};
    switch (c.kind) {
        case Kind::File:
            std::ofstream(named) << "picture";
            break;
        case Kind::OldFile: {
            // Written, as far as the clock says, long before the request.
            std::ofstream(named) << "picture";
            const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, named.c_str(), times, 0), 0);
            break;
        }
        case Kind::OtherOwner:
            if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
            std::ofstream(named) << "picture";
            ASSERT_EQ(::chown(named.c_str(), 65534, 65534), 0);
            break;
        case Kind::TwoLinks:
            std::ofstream(target) << "picture";
            std::filesystem::create_hard_link(target, named);
            before = {"named.png", "target.png"};
            break;
        case Kind::Symlink:
            std::ofstream(target) << "picture";
            std::filesystem::create_symlink(target, named);
            before = {"named.png", "target.png"};
            break;
        case Kind::Directory:
            std::filesystem::create_directory(named);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(named.c_str(), 0600), 0);
            break;
        case Kind::Empty:
            std::ofstream{named};
            break;
        case Kind::TooBig:
            // Sparse: no disk space needed.
            std::ofstream{named};
            std::filesystem::resize_file(named, kMaxPictureFileBytes + 1);
            break;
        case Kind::Missing:
            before = {};
            break;
    }
    ASSERT_EQ(dir.entries(), before);

    const std::optional<std::string> bytes = TakePictureFile(named.string());

    if (c.taken) {
        EXPECT_EQ(bytes, std::optional<std::string>("picture"));
        EXPECT_EQ(dir.entries(), std::set<std::string>{});
    } else {
        EXPECT_EQ(bytes, std::nullopt);
        EXPECT_EQ(dir.entries(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakePictureFileTest,
    testing::Values(Case{"RegularFile", Kind::File, true},
                    // The clock is no witness: a stepped clock or a network home's server.
                    Case{"OldModificationTime", Kind::OldFile, true},
                    Case{"OtherOwner", Kind::OtherOwner, false},
                    Case{"TwoLinks", Kind::TwoLinks, false}, Case{"Symlink", Kind::Symlink, false},
                    Case{"Directory", Kind::Directory, false}, Case{"Fifo", Kind::Fifo, false},
                    Case{"Empty", Kind::Empty, false}, Case{"TooBig", Kind::TooBig, false},
                    Case{"Missing", Kind::Missing, false}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
