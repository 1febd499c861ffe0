#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/FileCreateError.h"
#include "core/ImageWriteError.h"
#include "core/ScreenshotFileWriter.h"
#include "platform/posix/AtomicFileSink.h"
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

// Runs every case with the unnamed temporary and with the named one that file systems
// without O_TMPFILE get.
class AtomicFileSinkTest : public ::testing::TestWithParam<bool> {
protected:
    AtomicFileSink sink{true, GetParam()};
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
    friend void PrintTo(const CreateFailure& c, std::ostream* os) { *os << c.name; }
};

class AtomicFileSinkCreateFailure
    : public ::testing::TestWithParam<std::tuple<bool, CreateFailure>> {};

TEST_P(AtomicFileSinkCreateFailure, ReportsTheTargetPathAndLeavesNothing) {
    const auto& [unnamed, c] = GetParam();
    TempDir dir;
    WriteFile(dir.path() / "a-file", "x");
    const auto before = dir.entries();
    AtomicFileSink sink(true, unnamed);
    const std::string directory = c.directory(dir);
    try {
        (void)ScreenshotFileWriter(sink).write(directory, c.stemText, Bytes(1000, 5));
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to create file \"" + directory + "/" + c.stemText + ".jpg\"");
    }
    EXPECT_EQ(dir.entries(), before);
}

const CreateFailure kCreateFailures[] = {
    {"MissingDirectory", [](const TempDir& d) { return d.str() + "/missing"; }, "s"},
    {"MissingNested", [](const TempDir& d) { return d.str() + "/missing/deeper"; }, "s"},
    {"NotADirectory", [](const TempDir& d) { return d.str() + "/a-file"; }, "s"},
    {"NameTooLong", [](const TempDir& d) { return d.str(); }, std::string(300, 'n')},
};

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileSinkCreateFailure,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::ValuesIn(kCreateFailures)),
                         [](const auto& p) {
                             return std::string(std::get<1>(p.param).name) +
                                    (std::get<0>(p.param) ? "Unnamed" : "Named");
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
    const bool unnamed = GetParam();
    const std::string out = test::RunInChild([&] {
        DropPrivileges();
        AtomicFileSink child(true, unnamed);
        (void)ScreenshotFileWriter(child).write(dir.str(), stem, Bytes(10, 6));
        return std::string("written");
    });
    EXPECT_EQ(out, "exception: Unable to create file \"" + dir.str() + "/" + stem + ".jpg\"");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"old.jpg"}));
}

TEST_P(AtomicFileSinkTest, FullDiskGivesImageWriteErrorAndLeavesNothing) {
    WriteFile(dir.path() / (stem + ".jpg"), "kept");
    const bool unnamed = GetParam();
    const std::string out = test::RunInChild([&] {
        // The limit makes writes past 4 KiB fail like a full disk; the program ignores
        // SIGXFSZ as well.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AtomicFileSink child(true, unnamed);
        (void)ScreenshotFileWriter(child).write(dir.str(), stem, Bytes(100000, 7));
        return std::string("written");
    });
    EXPECT_EQ(out, "exception: Error while saving bitmap.");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{stem + ".jpg"}));
    EXPECT_EQ(Text(dir.path() / (stem + ".jpg")), "kept");
}

TEST_P(AtomicFileSinkTest, EmptyDirectoryTextMeansTheRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs chroot";
    const bool unnamed = GetParam();
    const std::string out = test::RunInChild([&] {
        if (::chroot(dir.str().c_str()) != 0 || ::chdir("/") != 0) return std::string("chroot");
        AtomicFileSink child(true, unnamed);
        return ScreenshotFileWriter(child).write("", stem, Bytes(10, 8));
    });
    EXPECT_EQ(out, "/" + stem + ".jpg");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{stem + ".jpg"}));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicFileSinkTest, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "Unnamed" : "Named"); });

}  // namespace
}  // namespace grablet
