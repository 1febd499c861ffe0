/*
 * Grabs frames from real X servers of several depths and monitor layouts and compares them with a
 * picture painted on the root beforehand. Expected pixels come from that picture, cropped to the
 * chosen monitor and, for 16-bit screens, reduced to what 5-6-5 can hold. Further tests count
 * shared memory segments, descriptors and mappings through /proc to show that buffers are kept
 * between grabs and given back afterwards. Painting has to come before the grab. What the server
 * does after a client call returns is waited for with a time limit, while effects in this process
 * are checked at once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/GrabletError.h"
#include "core/JpegEncoder.h"
#include "core/ScreenReadError.h"
#include "platform/x11/XcbScreenSource.h"
#include "support/FrameToRgb.h"
#include "support/JpegCheck.h"
#include "support/RootPainter.h"
#include "support/XvfbServer.h"

namespace grablet {
namespace {

using test::FrameToRgb;
using test::RgbImage;
using test::XvfbServer;

// The rectangle must lie inside src, as nothing is clipped here; callers pass the part that is
// really visible.
RgbImage Crop(const RgbImage& src, int x0, int y0, int w, int h) {
    RgbImage img;
    img.width = w;
    img.height = h;
    for (int y = y0; y < y0 + h; ++y) {
        const std::uint8_t* row = src.at(x0, y);
        // Pixels are three bytes with no padding between rows, so one row is w * 3 bytes from its
        // first pixel.
        img.rgb.insert(img.rgb.end(), row, row + static_cast<std::size_t>(w) * 3);
    }
    return img;
}

// What a 5-6-5 screen stores, widened back to 8 bits by repeating the high bits.
RgbImage Through565(const RgbImage& src) {
    RgbImage img = src;
    for (std::size_t i = 0; i < img.rgb.size(); ++i) {
        // Bytes run red, green, blue, so index 1 of each three is green, which has one bit more.
        const int bits = i % 3 == 1 ? 6 : 5;
        const unsigned v = src.rgb[i] >> (8 - bits);
        // A green of 128 becomes 128 >> 2 = 32, then 32 << 2 | 32 >> 4 = 130. A red of 128 becomes
        // 16, then 16 << 3 | 16 >> 2 = 132.
        img.rgb[i] = static_cast<std::uint8_t>((v << (8 - bits)) | (v >> (2 * bits - 8)));
    }
    return img;
}

struct Screen {
    const char* name;
    std::vector<std::string> args;
    int width;
    int height;
    // Selects the 5-6-5 version of the picture as the expected frame.
    bool lowDepth;
    // Whether the grab is expected to use shared memory; false where the server runs without
    // MIT-SHM.
    bool shm;
    friend void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }
};

class XcbScreenSourceScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(XcbScreenSourceScreens, GrabsTheRootPictureAndItSurvivesEncoding) {
    const Screen& s = GetParam();
    XvfbServer server(s.args);
    const RgbImage picture = test::DesktopPicture(s.width, s.height, 42);
    test::PaintRoot(server.display(), 0, 0, picture);

    XcbScreenSource source(server.display());
    for (int round = 0; round < 2; ++round) {  // the second grab reuses the kept buffers
        const FrameView frame = source.grab();
        ASSERT_EQ(frame.width, s.width);
        ASSERT_EQ(frame.height, s.height);
        const RgbImage expected = s.lowDepth ? Through565(picture) : picture;
        // The frame must match exactly, as losses come with the encoder. EXPECT_TRUE keeps a
        // mismatch from printing whole images.
        EXPECT_TRUE(FrameToRgb(frame).rgb == expected.rgb) << "frame differs from the screen";

        JpegEncoder encoder;
        const auto jpeg = encoder.encode(frame);
        const RgbImage back = test::DecodeJpeg({jpeg.begin(), jpeg.end()});
        ASSERT_EQ(back.width, s.width);
        const std::uint8_t* tl = back.at(0, 0);
        const std::uint8_t* want = expected.at(0, 0);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(tl[c], want[c], 6) << "channel " << c;
        EXPECT_GT(test::Psnr(back, expected), 30.0);
    }
    // Asked after the grabs, when the source has settled how it reads the screen.
    EXPECT_EQ(source.usesSharedMemory(), s.shm);
    source.release();
    EXPECT_EQ(source.grab().width, s.width) << "grab after release makes the buffers again";
}

// The NoShm rows switch the extension off in the server, which forces the source onto its other
// way of reading at both depths.
INSTANTIATE_TEST_SUITE_P(
    Depths, XcbScreenSourceScreens,
    ::testing::Values(Screen{"Depth24", {"-screen", "0", "640x480x24"}, 640, 480, false, true},
                      Screen{"Depth16", {"-screen", "0", "320x240x16"}, 320, 240, true, true},
                      Screen{"Depth24NoShm",
                             {"-screen", "0", "400x300x24", "-extension", "MIT-SHM"},
                             400,
                             300,
                             false,
                             false},
                      Screen{"Depth16NoShm",
                             {"-screen", "0", "200x100x16", "-extension", "MIT-SHM"},
                             200,
                             100,
                             true,
                             false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(XcbScreenSource, Depth16WidensFullChannelsToFull) {
    XvfbServer server({"-screen", "0", "32x32x16"});
    RgbImage white;
    white.width = 32;
    white.height = 32;
    white.rgb.assign(std::size_t{32} * 32 * 3, 255);
    // One orange pixel on white. In 5-6-5 its green of 128 widens to 130, while 255 and 0 come
    // back unchanged. White checks the top end: 31 gives 248 | 7 and 63 gives 252 | 3, both 255.
    white.rgb[0] = 255;
    white.rgb[1] = 128;
    white.rgb[2] = 0;
    test::PaintRoot(server.display(), 0, 0, white);
    XcbScreenSource source(server.display());
    const FrameView f = source.grab();
    // blue, green, red, unused
    EXPECT_EQ(std::vector<int>(f.pixels, f.pixels + 3), (std::vector<int>{0, 130, 255}));
    EXPECT_EQ(std::vector<int>(f.pixels + 4, f.pixels + 7), (std::vector<int>{255, 255, 255}));
}

TEST(XcbScreenSource, TakesOnlyThePrimaryMonitorAndFollowsLayoutChanges) {
    XvfbServer server({"-screen", "0", "1600x600x24"});
    const RgbImage desktop = test::DesktopPicture(1600, 600, 9);
    test::PaintRoot(server.display(), 0, 0, desktop);
    ASSERT_EQ(server.run("xrandr --setmonitor left 800/211x600/158+0+0 none"), 0);
    // The asterisk marks the monitor as primary and is not part of its name. Sizes are
    // pixels/millimetres, followed by the position.
    ASSERT_EQ(server.run("xrandr --setmonitor '*right' 800/211x600/158+800+0 none"), 0);

    XcbScreenSource source(server.display());
    FrameView f = source.grab();
    ASSERT_EQ(f.width, 800);
    ASSERT_EQ(f.height, 600);
    EXPECT_TRUE(FrameToRgb(f).rgb == Crop(desktop, 800, 0, 800, 600).rgb);

    // The layout is read at every grab.
    ASSERT_EQ(server.run("xrandr --delmonitor right"), 0);
    // The new primary differs from the old one in size and position, so buffers kept from the
    // first grab no longer fit.
    ASSERT_EQ(server.run("xrandr --setmonitor '*small' 400/106x300/79+1000+200 none"), 0);
    f = source.grab();
    ASSERT_EQ(f.width, 400);
    ASSERT_EQ(f.height, 300);
    EXPECT_TRUE(FrameToRgb(f).rgb == Crop(desktop, 1000, 200, 400, 300).rgb);
}

// Monitors added with none flagged primary, and the part of the root a grab then takes. The
// first one added takes over Xvfb's only output, whose own monitor at (0,0) would otherwise
// be the primary by its place.
struct Layout {
    const char* name;
    std::vector<std::string> monitors;  // `xrandr --setmonitor` arguments, in creation order
    // The expected rectangle in root coordinates, which is smaller than the monitor when that
    // reaches past the root's edge.
    int x;
    int y;
    int width;
    int height;
    friend void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }
};

class XcbScreenSourceWithoutPrimary : public ::testing::TestWithParam<Layout> {};

// The root carries a picture without two equal regions, so the pixels pin down which part of
// it was taken, not only how large it is.
TEST_P(XcbScreenSourceWithoutPrimary, TakesTheMonitorAtTheOriginElseTheFirstOrTheRoot) {
    const Layout& l = GetParam();
    XvfbServer server({"-screen", "0", "640x480x24"});
    const RgbImage desktop = test::DesktopPicture(640, 480, 5);
    test::PaintRoot(server.display(), 0, 0, desktop);

    // The same source is used before and after the monitors are added, so the second grab cannot
    // rely on the layout it found first.
    XcbScreenSource source(server.display());
    FrameView f = source.grab();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    EXPECT_TRUE(FrameToRgb(f).rgb == desktop.rgb) << "before any monitor: not the whole root";

    for (const std::string& monitor : l.monitors) {
        // Added one at a time, because the order of creation decides which one counts as the
        // first.
        ASSERT_EQ(server.run("xrandr --setmonitor " + monitor), 0) << monitor;
    }
    f = source.grab();
    ASSERT_EQ(f.width, l.width);
    ASSERT_EQ(f.height, l.height);
    EXPECT_TRUE(FrameToRgb(f).rgb == Crop(desktop, l.x, l.y, l.width, l.height).rgb)
        << "frame is not the root's pixels at " << l.x << "," << l.y;
}

// The second monitor at (10,20) is nearer the origin than the first but not at it, so the first
// still wins. The clipped one spans 500 to 800 and 400 to 600 on a 640x480 root, leaving 640 - 500
// = 140 by 480 - 400 = 80.
INSTANTIATE_TEST_SUITE_P(
    Layouts, XcbScreenSourceWithoutPrimary,
    ::testing::Values(
        Layout{"NoMonitorAddedIsTheRoot", {}, 0, 0, 640, 480},
        Layout{"OneMonitor", {"half 320/84x480/127+320+0 screen"}, 320, 0, 320, 480},
        Layout{"FirstOfTwoNeitherAtTheOrigin",
               {"first 200/53x100/26+400+300 screen", "second 100/26x200/53+10+20 none"},
               400,
               300,
               200,
               100},
        Layout{"TheOriginBeforeTheFirst",
               {"first 200/53x100/26+400+300 screen", "origin 100/26x200/53+0+0 none"},
               0,
               0,
               100,
               200},
        Layout{"MonitorPastTheEdgeIsClipped",
               {"over 300/79x200/53+500+400 screen"},
               500,
               400,
               140,
               80}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(XcbScreenSource, LostServerIsAScreenReadError) {
    // Held by pointer so that the server can be stopped while the source lives on.
    auto server =
        std::make_unique<XvfbServer>(std::vector<std::string>{"-screen", "0", "64x64x24"});
    XcbScreenSource source(server->display());
    (void)source.grab();
    server.reset();
    EXPECT_THROW((void)source.grab(), ScreenReadError);
    // A second try must fail the same way and not hand out the frame kept from the successful
    // grab.
    EXPECT_THROW((void)source.grab(), ScreenReadError);
}

// Shared memory segments this process created that still exist.
int OwnSegments() {
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    std::getline(in, line);  // header
    int count = 0;
    while (std::getline(in, line)) {
        // The fifth column is the process that created the segment. Counting by it leaves out
        // segments of the X server and of other programs.
        std::istringstream fields(line);
        std::string key, id, perms, size;
        long cpid = 0;
        fields >> key >> id >> perms >> size >> cpid;
        if (cpid == ::getpid()) ++count;
    }
    return count;
}

// The X server lets go of a segment when it handles the detach or the closed connection,
// which happens after the client's call returns.
bool SegmentsReturnTo(int count) {
    // 200 tries 10 ms apart, about two seconds.
    for (int i = 0; i < 200; ++i) {
        if (OwnSegments() == count) return true;
        ::usleep(10000);
    }
    return false;
}

// Depth 16 is converted from a mapped System V segment.
TEST(XcbScreenSource, SharedMemoryIsGivenBackOnReleaseAndDestruction) {
    XvfbServer server({"-screen", "0", "320x200x16"});
    // A baseline, so segments this process already has do not upset the counts.
    const int before = OwnSegments();
    {
        XcbScreenSource source(server.display());
        (void)source.grab();
        ASSERT_TRUE(source.usesSharedMemory());
        (void)source.grab();
        EXPECT_EQ(OwnSegments(), before + 1) << "one segment, kept between grabs";
        source.release();
        EXPECT_TRUE(SegmentsReturnTo(before)) << "release gives the segment back";
        (void)source.grab();
        // Grabbing after release makes a new segment, so the destructor at the end of the block
        // has one to give back.
        EXPECT_EQ(OwnSegments(), before + 1);
    }
    EXPECT_TRUE(SegmentsReturnTo(before)) << "destruction gives the segment back";
}

// Mappings of the frame's memory file in a process, and descriptors of it open here.
int FrameFileMaps(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        // The kernel lists a memory file under its memfd name, with one line for each mapping.
        if (line.find("memfd:grablet-frame") != std::string::npos) ++count;
    }
    return count;
}

int OpenFrameFiles() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, a descriptor whose link cannot be read is skipped instead of ending
        // the test with an exception.
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().find("memfd:grablet-frame") != std::string::npos) ++count;
    }
    return count;
}

bool ServerLetsGo(pid_t server) {
    // The server drops its mapping when it gets to the request, so this waits up to about two
    // seconds.
    for (int i = 0; i < 200; ++i) {
        if (FrameFileMaps(server) == 0) return true;
        ::usleep(10000);
    }
    return false;
}

// BGRX frames travel in a memory file that only the server maps: the frame never becomes
// this process's memory, and the file goes with release and destruction.
TEST(XcbScreenSource, BgrxFramesAreReadFromAFileNeverMappedHere) {
    XvfbServer server({"-screen", "0", "320x200x24"});
    const int segments = OwnSegments();
    {
        XcbScreenSource source(server.display());
        for (int round = 0; round < 2; ++round) {
            const FrameView frame = source.grab();
            // BGRX frames offer no pointer to pixels, so readers must go through rows; converted
            // 16-bit frames do have the pointer.
            EXPECT_EQ(frame.pixels, nullptr);
            EXPECT_NE(frame.rows, nullptr);
        }
        EXPECT_EQ(OpenFrameFiles(), 1) << "one file, kept between grabs";
        EXPECT_EQ(FrameFileMaps(::getpid()), 0) << "the frame is mapped here";
        // The server's single mapping shows that the file really carries the frame, which the zero
        // count here could not prove alone.
        EXPECT_EQ(FrameFileMaps(server.pid()), 1) << "the server does not hold the file";
        EXPECT_EQ(OwnSegments(), segments);
        source.release();
        // Closing the descriptor happens inside release(), so it is checked at once; the server's
        // side needs the wait below.
        EXPECT_EQ(OpenFrameFiles(), 0) << "release keeps the file";
        EXPECT_TRUE(ServerLetsGo(server.pid())) << "release leaves the server holding it";
        (void)source.grab();
        EXPECT_EQ(OpenFrameFiles(), 1);
    }
    EXPECT_EQ(OpenFrameFiles(), 0) << "destruction keeps the file";
    EXPECT_TRUE(ServerLetsGo(server.pid())) << "destruction leaves the server holding it";
}

TEST(XcbScreenSource, PaletteScreenIsAnErrorNotAPicture) {
    XvfbServer server({"-screen", "0", "64x64x8"});
    XcbScreenSource source(server.display());
    // An 8-bit screen stores palette indexes, not colours. Connecting to it works, and the refusal
    // comes with the grab.
    EXPECT_THROW((void)source.grab(), ScreenReadError);
}

TEST(XcbScreenSource, NoServerIsAnErrorAtConstruction) {
    std::string display;
    {
        // Started and stopped just to obtain a display name that no longer has a server behind it.
        XvfbServer gone({"-screen", "0", "64x64x24"});
        display = gone.display();
    }
    EXPECT_THROW(XcbScreenSource{display}, GrabletError);
}

}  // namespace
}  // namespace grablet
