#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/FileCreateError.h"
#include "core/GrabletError.h"
#include "core/ImageWriteError.h"
#include "core/ScreenshotFileWriter.h"
#include "core/TemporaryFileName.h"
#include "platform/posix/AtomicFileSink.h"
#include "platform/posix/DescribeFileError.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace grablet {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 31);
    return b;
}

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::string Text(const fs::path& p) {
    const auto b = ReadFile(p);
    return {b.begin(), b.end()};
}

// System calls failing as they do on file systems without O_TMPFILE (FUSE), without
// no-replace rename, without hard links (vfat, some network shares).
int OpenWithoutTmpfile(int dirFd, const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::openat(dirFd, path, flags, mode);
}
int RenameOnlyReplacing(int, const char*, int, const char*, unsigned) {
    errno = EINVAL;
    return -1;
}
int LinkNothing(int, const char*, int, const char*, int) {
    errno = EPERM;
    return -1;
}

// Each route a file takes into a folder, forced by the calls that fail on the way.
struct Route {
    const char* name;
    FileSystemCalls calls;
};

const Route kRoutes[] = {
    {"Unnamed", {}},
    {"NamedRenamed", {.openAt = OpenWithoutTmpfile}},
    {"NamedLinked", {.openAt = OpenWithoutTmpfile, .renameAt2 = RenameOnlyReplacing}},
    {"WrittenUnderItsName",
     {.openAt = OpenWithoutTmpfile, .renameAt2 = RenameOnlyReplacing, .linkAt = LinkNothing}},
};

std::string RouteName(const ::testing::TestParamInfo<Route>& p) { return p.param.name; }

// What the user's message is made of: the error's text, and why the folder said no.
std::string TextAndReason(const GrabletError& e, const AtomicFileSink& sink) {
    return std::string(e.what()) + " | " + std::strerror(sink.lastError());
}

class AtomicFileSinkTest : public ::testing::TestWithParam<Route> {
protected:
    AtomicFileSink sink{true, GetParam().calls};
    TempDir dir;
    const std::string stem = "16.12.2026-010203";
};

TEST_P(AtomicFileSinkTest, WritesTheBytesUnderDirectorySlashStemDotJpg) {
    const auto bytes = Bytes(100000, 1);
    const std::string path = ScreenshotFileWriter(sink).write(dir.str(), stem, bytes);
    EXPECT_EQ(path, dir.str() + "/" + stem + ".jpg");
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{stem + ".jpg"}));
    // An ordinary file: the umask decides, not a private temporary's 0600.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_P(AtomicFileSinkTest, KeepsTheDirectoryTextUnchanged) {
    const std::string path = ScreenshotFileWriter(sink).write(dir.str() + "/", stem, Bytes(10, 2));
    EXPECT_EQ(path, dir.str() + "//" + stem + ".jpg");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{stem + ".jpg"}));
}

// Folder names reach the file system as bytes, never through a shell or a parser.
TEST_P(AtomicFileSinkTest, OddFolderNamesAreTakenAsTheyStand) {
    const fs::path odd =
        dir.path() / "-n 'single' \"double\" $(x) \u0441\u043d\u0438\u043c\u043a\u0438";
    fs::create_directory(odd);
    const std::string path = ScreenshotFileWriter(sink).write(odd.string(), stem, Bytes(10, 4));
    EXPECT_EQ(path, odd.string() + "/" + stem + ".jpg");
    EXPECT_EQ(ReadFile(path), Bytes(10, 4));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{odd.filename().string()}));
}

TEST_P(AtomicFileSinkTest, TakenNamesAreKeptAndTheNextSuffixIsUsed) {
    WriteFile(dir.path() / (stem + ".jpg"), "first");
    WriteFile(dir.path() / (stem + "-2.jpg"), "second");
    const auto bytes = Bytes(5000, 3);
    EXPECT_EQ(ScreenshotFileWriter(sink).write(dir.str(), stem, bytes),
              dir.str() + "/" + stem + "-3.jpg");
    EXPECT_EQ(Text(dir.path() / (stem + ".jpg")), "first");
    EXPECT_EQ(Text(dir.path() / (stem + "-2.jpg")), "second");
    EXPECT_EQ(ReadFile(dir.path() / (stem + "-3.jpg")), bytes);
    EXPECT_EQ(dir.entries().size(), 3u);
}

TEST_P(AtomicFileSinkTest, PlantedSymlinksAreNeverFollowed) {
    TempDir elsewhere;
    const fs::path victim = elsewhere.path() / "victim";
    WriteFile(victim, "precious");
    const fs::path dangling = elsewhere.path() / "created-through-link";
    fs::create_symlink(victim, dir.path() / (stem + ".jpg"));
    fs::create_symlink(dangling, dir.path() / (stem + "-2.jpg"));

    EXPECT_EQ(ScreenshotFileWriter(sink).write(dir.str(), stem, Bytes(10, 4)),
              dir.str() + "/" + stem + "-3.jpg");
    EXPECT_EQ(Text(victim), "precious");
    EXPECT_FALSE(fs::exists(dangling));
    EXPECT_TRUE(fs::is_symlink(dir.path() / (stem + ".jpg")));
    EXPECT_TRUE(fs::is_symlink(dir.path() / (stem + "-2.jpg")));
    EXPECT_EQ(elsewhere.entries(), (std::set<std::string>{"victim"}));
}

struct CreateFailure {
    const char* name;
    std::string (*directory)(const TempDir&);
    std::string stemText;
    int reason;
    friend void PrintTo(const CreateFailure& c, std::ostream* os) { *os << c.name; }
};

class AtomicFileSinkCreateFailure
    : public ::testing::TestWithParam<std::tuple<Route, CreateFailure>> {};

TEST_P(AtomicFileSinkCreateFailure, ReportsTheTargetPathAndWhyAndLeavesNothing) {
    const auto& [route, c] = GetParam();
    TempDir dir;
    WriteFile(dir.path() / "a-file", "x");
    const auto before = dir.entries();
    AtomicFileSink sink(true, route.calls);
    const std::string directory = c.directory(dir);
    try {
        (void)ScreenshotFileWriter(sink).write(directory, c.stemText, Bytes(1000, 5));
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(TextAndReason(e, sink),
                  "Unable to create file \"" + directory + "/" + c.stemText + ".jpg\" (" +
                      DescribeFileError(c.reason) + ") | " + std::strerror(c.reason));
    }
    EXPECT_EQ(dir.entries(), before);
}

const CreateFailure kCreateFailures[] = {
    {"MissingDirectory", [](const TempDir& d) { return d.str() + "/missing"; }, "s", ENOENT},
    {"MissingNested", [](const TempDir& d) { return d.str() + "/missing/deeper"; }, "s", ENOENT},
    {"NotADirectory", [](const TempDir& d) { return d.str() + "/a-file"; }, "s", ENOTDIR},
    {"NameTooLong", [](const TempDir& d) { return d.str(); }, std::string(300, 'n'), ENAMETOOLONG},
};

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileSinkCreateFailure,
                         ::testing::Combine(::testing::ValuesIn(kRoutes),
                                            ::testing::ValuesIn(kCreateFailures)),
                         [](const auto& p) {
                             return std::string(std::get<1>(p.param).name) +
                                    std::get<0>(p.param).name;
                         });

TEST_P(AtomicFileSinkTest, MissingDirectoryIsNotCreated) {
    EXPECT_THROW((void)ScreenshotFileWriter(sink).write(dir.str() + "/missing", stem, Bytes(1, 0)),
                 FileCreateError);
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// Root ignores permission bits, so a child process gives up root first.
void DropPrivileges() {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        throw std::runtime_error("cannot drop privileges");
    }
}

TEST_P(AtomicFileSinkTest, ReadOnlyDirectoryGivesFileCreateError) {
    WriteFile(dir.path() / "old.jpg", "old");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const std::string out = test::RunInChild([&] {
        DropPrivileges();
        AtomicFileSink child(true, GetParam().calls);
        try {
            (void)ScreenshotFileWriter(child).write(dir.str(), stem, Bytes(10, 6));
        } catch (const GrabletError& e) {
            return TextAndReason(e, child);
        }
        return std::string("written");
    });
    EXPECT_EQ(out, "Unable to create file \"" + dir.str() + "/" + stem +
                       ".jpg\" (no permission to write in the folder; choose another) | Permission "
                       "denied");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"old.jpg"}));
}

TEST_P(AtomicFileSinkTest, FullDiskGivesImageWriteErrorAndLeavesNothing) {
    WriteFile(dir.path() / (stem + ".jpg"), "kept");
    const std::string out = test::RunInChild([&] {
        // The limit makes writes past 4 KiB fail like a full disk; the program ignores
        // SIGXFSZ as well.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AtomicFileSink child(true, GetParam().calls);
        try {
            (void)ScreenshotFileWriter(child).write(dir.str(), stem, Bytes(100000, 7));
        } catch (const GrabletError& e) {
            return TextAndReason(e, child);
        }
        return std::string("written");
    });
    EXPECT_EQ(out,
              "Error while saving bitmap. (the file would exceed the size this file system or a "
              "limit allows) | File too large");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{stem + ".jpg"}));
    EXPECT_EQ(Text(dir.path() / (stem + ".jpg")), "kept");
}

TEST_P(AtomicFileSinkTest, EmptyDirectoryTextMeansTheRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs chroot";
    const std::string out = test::RunInChild([&] {
        if (::chroot(dir.str().c_str()) != 0 || ::chdir("/") != 0) return std::string("chroot");
        AtomicFileSink child(true, GetParam().calls);
        return ScreenshotFileWriter(child).write("", stem, Bytes(10, 8));
    });
    EXPECT_EQ(out, "/" + stem + ".jpg");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{stem + ".jpg"}));
}

INSTANTIATE_TEST_SUITE_P(Routes, AtomicFileSinkTest, ::testing::ValuesIn(kRoutes), RouteName);

// Without hard links the file is written under its final name: a write that fails there
// takes the file away again, and the temporary with it.
int OpenFinalNameUnwritable(int dirFd, const char* path, int flags, mode_t mode) {
    if ((flags & O_CREAT) != 0 && !TemporaryFileName::Matches(path)) {
        flags = (flags & ~O_WRONLY) | O_RDONLY;
    }
    return OpenWithoutTmpfile(dirFd, path, flags, mode);
}

TEST(AtomicFileSinkWrittenUnderItsName, AFailedWriteLeavesNoPartialFile) {
    TempDir dir;
    AtomicFileSink sink(true, {.openAt = OpenFinalNameUnwritable,
                               .renameAt2 = RenameOnlyReplacing,
                               .linkAt = LinkNothing});
    try {
        (void)ScreenshotFileWriter(sink).write(dir.str(), "s", Bytes(1000, 9));
        FAIL() << "no error";
    } catch (const ImageWriteError& e) {
        EXPECT_EQ(TextAndReason(e, sink),
                  "Error while saving bitmap. (Bad file descriptor) | Bad file descriptor");
    }
    EXPECT_EQ(dir.entries(), std::set<std::string>{});
}

}  // namespace
}  // namespace grablet
