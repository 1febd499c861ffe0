// One capture end to end: a real X server, the real encoder and the real file sink, with
// the faults a user's directory can throw at it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/ScreenshotSaver.h"
#include "platform/posix/AtomicFileSink.h"
#include "platform/x11/XcbScreenSource.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/JpegCheck.h"
#include "support/RootPainter.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

namespace grablet {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The name each capture tries first: the date and time formats set in Capture, without their
// slashes and colons, joined by a hyphen.
const char* const kStem = "16122026-010203";

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<std::uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Text(const fs::path& p) {
    const auto b = ReadFile(p);
    return {b.begin(), b.end()};
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller goes on. An existing file is truncated.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The server and the painted picture are made once for the suite and shared, as captures just read
// them. The directory is a plain member, so each test gets its own.
class SaveScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new test::XvfbServer({"-screen", "0", "320x240x24"});
        picture = new test::RgbImage(test::DesktopPicture(320, 240, 5));
        test::PaintRoot(server->display(), 0, 0, *picture);
    }
    static void TearDownTestSuite() {
        delete server;
        delete picture;
    }

    // Runs one capture in a child process (so that privileges and limits can be changed
    // for it alone); returns the path written or "exception: <text>".
    static std::string Capture(
        const std::string& directory, const std::function<void()>& childSetUp = [] {}) {
        return test::RunInChild([&] {
            // The connection is opened before childSetUp runs, so a dropped user id or a file size
            // limit affects what follows it and not the connecting itself.
            XcbScreenSource screen(server->display());
            childSetUp();
            test::FakeClock clock;
            LocaleFormats formats;
            // Fixed formats keep the expected name independent of the locale of the machine
            // running the tests.
            formats.shortDateFormat = "dd/mm/yyyy";
            formats.longTimeFormat = "hh:nn:ss";
            AtomicFileSink sink;
            ScreenshotSaver saver(screen, clock, formats, sink);
            return saver.SaveScreenshot(directory);
        });
    }

    static inline test::XvfbServer* server = nullptr;
    static inline test::RgbImage* picture = nullptr;
    TempDir dir;
};

TEST_F(SaveScreenshotTest, WritesABaselineJpegOfTheScreen) {
    const std::string path = Capture(dir.str());
    ASSERT_EQ(path, dir.str() + "/" + kStem + ".jpg");
    const auto jpeg = ReadFile(path);
    EXPECT_EQ(test::ParseJpegSegments(jpeg).size(), 12u);
    const test::RgbImage back = test::DecodeJpeg(jpeg);
    ASSERT_EQ(back.width, 320);
    ASSERT_EQ(back.height, 240);
    // The painted corner is orange (255, 128, 0). JPEG is lossy, hence a tolerance of 6 a channel
    // here and a signal-to-noise floor for the whole picture below.
    EXPECT_NEAR(back.at(0, 0)[0], 255, 6);
    EXPECT_NEAR(back.at(0, 0)[1], 128, 6);
    EXPECT_NEAR(back.at(0, 0)[2], 0, 6);
    EXPECT_GT(test::Psnr(back, *picture), 30.0);
    // Comparing the full listing also proves that no temporary file stays behind.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{std::string(kStem) + ".jpg"}));
}

TEST_F(SaveScreenshotTest, NameCollisionKeepsTheOldFile) {
    const fs::path old = dir.path() / (std::string(kStem) + ".jpg");
    WriteFile(old, "old capture");
    EXPECT_EQ(Capture(dir.str()), dir.str() + "/" + kStem + "-2.jpg");
    EXPECT_EQ(Text(old), "old capture");
    EXPECT_EQ(dir.entries().size(), 2u);
}

TEST_F(SaveScreenshotTest, PlantedSymlinkIsNotFollowed) {
    TempDir elsewhere;
    const fs::path victim = elsewhere.path() / "victim";
    WriteFile(victim, "precious");
    // The link carries the very name the capture tries first, so writing through it would
    // overwrite the victim.
    fs::create_symlink(victim, dir.path() / (std::string(kStem) + ".jpg"));
    EXPECT_EQ(Capture(dir.str()), dir.str() + "/" + kStem + "-2.jpg");
    EXPECT_EQ(Text(victim), "precious");
    // The link must also survive as a link: replacing it would spare the victim but lose a
    // directory entry the user had.
    EXPECT_TRUE(fs::is_symlink(dir.path() / (std::string(kStem) + ".jpg")));
}

TEST_F(SaveScreenshotTest, MissingDirectoryIsReportedAndNotCreated) {
    const std::string missing = dir.str() + "/missing";
    EXPECT_EQ(Capture(missing), "exception: Unable to create file \"" + missing + "/" + kStem +
                                    ".jpg\" (the folder does not exist; choose it again)");
    // The parent is still empty, so the missing folder was not made on the way to the error.
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(SaveScreenshotTest, ReadOnlyDirectoryIsReported) {
    // Written before the permissions change, after which an ordinary user could not create it.
    WriteFile(dir.path() / "kept.jpg", "kept");
    // Read and search stay open to everyone because the child may run under another user id. It
    // can then reach the folder, and the failure is about writing alone.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    // Root ignores permission bits: the capture gives up root first.
    const auto dropRoot = [] {
        // The group goes first: once setuid has given up root, setgid would no longer be
        // permitted. When the tests do not run as root, nothing needs dropping.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            throw std::runtime_error("cannot drop privileges");
        }
    };
    EXPECT_EQ(Capture(dir.str(), dropRoot),
              "exception: Unable to create file \"" + dir.str() + "/" + kStem +
                  ".jpg\" (no permission to write in the folder; choose another)");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"kept.jpg"}));
    EXPECT_EQ(Text(dir.path() / "kept.jpg"), "kept");
}

TEST_F(SaveScreenshotTest, FileSizeLimitIsAWriteErrorAndLeavesNothing) {
    WriteFile(dir.path() / "kept.jpg", "kept");
    // By default the kernel kills a process that writes past its limit with SIGXFSZ. Ignoring the
    // signal turns this into a failed write that the sink can report.
    const auto limit = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit in bytes. The JPEG has to be larger than 2048 bytes for the error to
        // occur. The parent is not limited, as this runs in the child.
        const rlimit l{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &l);
    };
    EXPECT_EQ(Capture(dir.str(), limit),
              "exception: Error while saving bitmap. (the file would exceed the size this file "
              "system or a limit allows)");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"kept.jpg"}));
}

TEST_F(SaveScreenshotTest, FullFileSystemIsAWriteErrorAndLeavesNothing) {
    const fs::path small = dir.path() / "small";
    fs::create_directory(small);
    // With 4 KiB pages the file system holds two. kept.jpg occupies one, leaving 4096 bytes for
    // the capture.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    }
    WriteFile(small / "kept.jpg", "kept");
    const std::string out = Capture(small.string());
    // The names and the kept text are collected while the file system is still mounted, because
    // its contents vanish with the unmount. The checks come after it, so a failing one cannot
    // leave the mount in place.
    const auto entries = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(small)) names.insert(e.path().filename());
        return names;
    }();
    const std::string kept = Text(small / "kept.jpg");
    ::umount2(small.c_str(), MNT_DETACH);
    EXPECT_EQ(out, "exception: Error while saving bitmap. (the disk is full; free some space)");
    EXPECT_EQ(entries, (std::set<std::string>{"kept.jpg"}));
    EXPECT_EQ(kept, "kept");
}

}  // namespace
}  // namespace grablet
