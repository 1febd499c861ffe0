#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/GrabletError.h"
#include "core/ScreenReadError.h"
#include "platform/wayland/SwaySession.h"
#include "platform/wayland/WlrScreencopySource.h"
#include "support/FrameToRgb.h"
#include "support/TempDir.h"

namespace grablet {
namespace {

using test::FrameToRgb;
using test::RgbImage;
using test::SwaySession;

// Pixels that differ between two pictures of one size.
std::size_t Differences(const RgbImage& a, const RgbImage& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) {
            ++n;
        }
    }
    return n;
}

TEST(WlrScreencopySourceTest, SaysWhyWithoutACompositor) {
    try {
        WlrScreencopySource source("/nonexistent/wayland-9");
        FAIL() << "connected to nothing";
    } catch (const GrabletError& e) {
        EXPECT_STREQ(e.what(),
                     "Unable to connect to the Wayland display \"/nonexistent/wayland-9\"");
    }
}

TEST(WlrScreencopySourceTest, CopiesThePrimaryOutputAtItsSize) {
    SwaySession sway(1280, 720);
    sway.terminal("red", "ff0000");
    sway.waitForColour("HEADLESS-1", "ff0000");

    WlrScreencopySource source(sway.display());
    const FrameView frame = source.grab();
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 720);
    EXPECT_GE(frame.stride, 1280u * 4);
    EXPECT_GT(test::ShareOf(FrameToRgb(frame), "ff0000"), 0.99);
}

TEST(WlrScreencopySourceTest, MatchesGrimPixelForPixel) {
    SwaySession sway(1280, 720);
    // Text in the upper part makes a picture upside down or with red and blue swapped differ.
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Grablet 0123456789 ~ top left " + std::to_string(i);
    sway.terminal("text", "ff0000", "2080ff", text);
    sway.waitForColour("HEADLESS-1", "ff0000", 0.5, 0.995);

    WlrScreencopySource source(sway.display());
    const RgbImage grim = sway.grim("HEADLESS-1");
    const FrameView frame = source.grab();
    EXPECT_EQ(frame.pixels, nullptr) << "an upright frame is read from its file, not mapped";
    const RgbImage copied = FrameToRgb(frame);
    ASSERT_EQ(copied.width, grim.width);
    ASSERT_EQ(copied.height, grim.height);
    EXPECT_LT(test::ShareOf(copied, "ff0000"), 0.995) << "the text is missing";
    EXPECT_EQ(Differences(copied, grim), 0u);
}

// A turned or mirrored output: the file is what the monitor shows (grim's picture), not the
// panel's pixels. Text from the top left corner tells every turn and mirror apart.
class WlrScreencopyTransformTest : public testing::TestWithParam<const char*> {};

TEST_P(WlrScreencopyTransformTest, SavesWhatTheTurnedOutputShows) {
    SwaySession sway(640, 360);
    sway.swaymsg({std::string("output HEADLESS-1 transform ") + GetParam()});
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Grablet " + std::to_string(i) + " top left\r\n";
    sway.terminal("text", "ff0000", "2080ff", text);
    sway.waitForColour("HEADLESS-1", "ff0000", 0.5, 0.995);

    WlrScreencopySource source(sway.display());
    const RgbImage grim = sway.grim("HEADLESS-1");
    const RgbImage copied = FrameToRgb(source.grab());
    ASSERT_EQ(copied.width, grim.width);
    ASSERT_EQ(copied.height, grim.height);
    EXPECT_EQ(Differences(copied, grim), 0u);
}

INSTANTIATE_TEST_SUITE_P(Transforms, WlrScreencopyTransformTest,
                         testing::Values("normal", "90", "180", "270", "flipped", "flipped-90",
                                         "flipped-180", "flipped-270"),
                         [](const testing::TestParamInfo<const char*>& row) {
                             std::string name = std::string("T") + row.param;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

TEST(WlrScreencopySourceTest, KeepsOneBufferUntilTheSizeChanges) {
    SwaySession sway(1280, 720);
    sway.terminal("red", "ff0000");
    sway.waitForColour("HEADLESS-1", "ff0000");
    WlrScreencopySource source(sway.display());

    const FrameView first = source.grab();
    const FrameView second = source.grab();
    EXPECT_EQ(source.buffersMade(), 1u);
    EXPECT_EQ(second.pixels, first.pixels);

    sway.swaymsg({"output HEADLESS-1 mode 1920x1080"});
    sway.waitForColour("HEADLESS-1", "ff0000");
    const FrameView bigger = source.grab();
    EXPECT_EQ(bigger.width, 1920);
    EXPECT_EQ(bigger.height, 1080);
    EXPECT_EQ(source.buffersMade(), 2u);

    source.release();
    const FrameView again = source.grab();
    EXPECT_EQ(again.width, 1920);
    EXPECT_EQ(source.buffersMade(), 3u);
}

TEST(WlrScreencopySourceTest, CopiesOnlyTheOutputAtTheTopLeftCorner) {
    SwaySession sway(1280, 720);
    sway.terminal("red", "ff0000");
    sway.waitForColour("HEADLESS-1", "ff0000");
    // Made before the second output exists: the grab must notice it came.
    WlrScreencopySource source(sway.display());
    sway.swaymsg({"create_output"});
    sway.swaymsg({"output HEADLESS-2 mode 800x600 position 1280 0"});
    sway.swaymsg({"focus output HEADLESS-2"});
    sway.terminal("blue", "0000ff");
    sway.waitForColour("HEADLESS-2", "0000ff");

    const RgbImage left = FrameToRgb(source.grab());
    EXPECT_EQ(left.width, 1280);
    EXPECT_EQ(left.height, 720);
    EXPECT_GT(test::ShareOf(left, "ff0000"), 0.99);

    // Swapped places: the primary output follows the layout at the next grab.
    sway.swaymsg({"output HEADLESS-1 position 800 0"});
    sway.swaymsg({"output HEADLESS-2 position 0 0"});
    const RgbImage swapped = FrameToRgb(source.grab());
    EXPECT_EQ(swapped.width, 800);
    EXPECT_EQ(swapped.height, 600);
    EXPECT_GT(test::ShareOf(swapped, "0000ff"), 0.99);
}

// libwayland's own request log (WAYLAND_DEBUG, read when a connection is made) on a file in
// place of this process's standard error, for as long as it lives.
class WaylandRequestLog {
public:
    WaylandRequestLog() : path_(dir_.str() + "/log") {
        ::setenv("WAYLAND_DEBUG", "client", 1);
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~WaylandRequestLog() {
        restore();
        ::unsetenv("WAYLAND_DEBUG");
    }
    WaylandRequestLog(const WaylandRequestLog&) = delete;
    WaylandRequestLog& operator=(const WaylandRequestLog&) = delete;

    // Every line logged so far.
    [[nodiscard]] std::string text() const {
        std::fflush(stderr);
        std::ifstream in(path_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

private:
    test::TempDir dir_;
    std::string path_;
    int saved_ = -1;
};

// The outputs are let go of on both sides: wl_output.release (version 3 and later), not only
// the client's proxy destroyed, which leaves the compositor's object behind for as long as
// the program runs. An output the compositor removes (unplugged: sway 1.8 and later) goes
// the same way.
// Request lines: "[time]  -> wl_output@7.release()" (libwayland 1.23: "wl_output#7"). Events
// are not counted: sway 1.10 answers a copy with wl_buffer.release.
int OutputsReleased(const std::string& text) {
    int released = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("-> wl_output") != std::string::npos &&
            line.find(".release()") != std::string::npos) {
            ++released;
        }
    }
    return released;
}

TEST(WlrScreencopySourceTest, ReleasesItsOutputs) {
    SwaySession sway(640, 480);
    sway.swaymsg({"create_output"});
    WaylandRequestLog log;
    {
        WlrScreencopySource source(sway.display());
        ASSERT_EQ(source.grab().width, 640);
        EXPECT_EQ(OutputsReleased(log.text()), 0) << "an output let go of while in use";
    }
    const std::string text = log.text();
    log.restore();
    EXPECT_EQ(OutputsReleased(text), 2) << text.substr(0, 4000);
}

TEST(WlrScreencopySourceTest, GivesUpOnASilentCompositorInBoundedTime) {
    SwaySession sway(640, 480);
    WlrScreencopySource source(sway.display(), std::chrono::milliseconds(300));
    ASSERT_EQ(source.grab().width, 640);

    ::kill(sway.pid(), SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    try {
        (void)source.grab();
        ADD_FAILURE() << "a frame from a stopped compositor";
    } catch (const ScreenReadError& e) {
        EXPECT_STREQ(e.what(),
                     "Unable to read the screen: the compositor did not answer within 0.3 s");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ::kill(sway.pid(), SIGCONT);
    // The late answers are taken in and dropped; the next grab works again.
    EXPECT_EQ(source.grab().width, 640);
}

TEST(WlrScreencopySourceTest, SaysSoWhenTheCompositorIsGone) {
    auto sway = std::make_unique<SwaySession>(640, 480);
    WlrScreencopySource source(sway->display());
    sway.reset();
    try {
        (void)source.grab();
        FAIL() << "a frame without a compositor";
    } catch (const ScreenReadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to read the screen: ", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace grablet
