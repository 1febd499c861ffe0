#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FakeKWinScreenShot.h"
#include "core/FallbackScreenSource.h"
#include "core/OutputLayoutSource.h"
#include "platform/kwin/KWinScreenSource.h"
#include "support/FakeScreen.h"
#include "support/bus/BusWait.h"
#include "support/bus/PrivateBus.h"

namespace grablet {
namespace {

using test::FakeKWinScreenShot;
using test::WaitUntil;

constexpr std::chrono::milliseconds kTimeout{3000};

// Two monitors as XWayland lists them, the primary on the right.
class TwoMonitors : public OutputLayoutSource {
public:
    std::vector<OutputGeometry> outputs() override {
        return {{0, 0, 1280, 720, false, 0}, {1280, 100, 64, 40, true, 0}};
    }
};

class KWinScreenSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kwin.registered()); }

    std::unique_ptr<KWinScreenSource> source(std::chrono::milliseconds timeout = kTimeout) {
        return std::make_unique<KWinScreenSource>(monitors, timeout, bus.address());
    }

    // A read as the program makes it: the fake KWin answers in this thread's loop while the
    // read is awaited.
    static FrameView Read(ScreenSource& screen) {
        screen.request();
        EXPECT_TRUE(WaitUntil([&] { return screen.ready(); }));
        return screen.grab();
    }

    test::PrivateBus bus;
    FakeKWinScreenShot kwin{bus.address()};
    TwoMonitors monitors;
};

struct FormatCase {
    const char* name;
    std::uint32_t format;  // QImage::Format
    int padding;
};

class KWinFormatTest : public KWinScreenSourceTest,
                       public ::testing::WithParamInterface<FormatCase> {};

TEST_P(KWinFormatTest, GivesThePrimaryOutputsPixelsAsBlueGreenRed) {
    kwin.format = GetParam().format;
    kwin.padding = GetParam().padding;
    auto screen = source();
    const FrameView frame = Read(*screen);

    EXPECT_EQ(std::vector<int>({kwin.areaX, kwin.areaY, kwin.width, kwin.height}),
              std::vector<int>({1280, 100, 64, 40}))
        << "the primary monitor's rectangle";
    EXPECT_EQ(kwin.options.value(QStringLiteral("native-resolution")), QVariant(true));
    ASSERT_EQ(frame.width, kwin.width);
    ASSERT_EQ(frame.height, kwin.height);
    ASSERT_EQ(frame.stride, static_cast<std::size_t>(kwin.width * 4 + kwin.padding));
    int wrong = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.pixels + static_cast<std::size_t>(y) * frame.stride +
                                    static_cast<std::size_t>(x) * 4;
            if (p[0] != 200 || p[1] != static_cast<std::uint8_t>(16 * y) ||
                p[2] != static_cast<std::uint8_t>(8 * x)) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, KWinFormatTest,
                         ::testing::Values(FormatCase{"Rgbx8888", 16, 0},
                                           FormatCase{"Rgba8888PremultipliedPadded", 18, 4},
                                           FormatCase{"Argb32Padded", 5, 12},
                                           FormatCase{"Rgb32Padded", 4, 8}),
                         [](const ::testing::TestParamInfo<FormatCase>& row) {
                             return std::string(row.param.name);
                         });

struct VersionCase {
    const char* name;
    uint version;
    bool hideCallerWindowsFalse;  // else the option is not sent
};

class KWinVersionTest : public KWinScreenSourceTest,
                        public ::testing::WithParamInterface<VersionCase> {};

TEST_P(KWinVersionTest, KeepsOurOwnWindowsInThePictureWhereKWinWouldHideThem) {
    kwin.versionValue = GetParam().version;
    auto screen = source();
    (void)Read(*screen);
    ASSERT_EQ(kwin.calls, 1);
    if (GetParam().hideCallerWindowsFalse) {
        EXPECT_EQ(kwin.options.value(QStringLiteral("hide-caller-windows")), QVariant(false));
    } else {
        EXPECT_FALSE(kwin.options.contains(QStringLiteral("hide-caller-windows")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KWinVersionTest,
                         ::testing::Values(VersionCase{"Version4", 4, false},
                                           VersionCase{"Version5", 5, true},
                                           VersionCase{"Version6", 6, true}),
                         [](const ::testing::TestParamInfo<VersionCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(KWinScreenSourceTest, NotAuthorizedIsARefusal) {
    kwin.answer = FakeKWinScreenShot::Answer::NotAuthorized;
    auto screen = source();
    screen->request();
    ASSERT_TRUE(WaitUntil([&] { return screen->ready(); }));
    try {
        (void)screen->grab();
        FAIL() << "a refused read gave a frame";
    } catch (const FallbackScreenSource::Refused& refused) {
        EXPECT_STREQ(refused.what(),
                     "KWin refused its screenshot interface to this program (not installed "
                     "with its desktop file)");
    }
}

TEST_F(KWinScreenSourceTest, NotAuthorizedMovesTheProgramToTheOtherRouteAndSaysSoOnce) {
    kwin.answer = FakeKWinScreenShot::Answer::NotAuthorized;
    auto portalOwned = std::make_unique<test::FakeScreen>();
    test::FakeScreen& portal = *portalOwned;
    std::vector<std::string> told;
    FallbackScreenSource screen(source(), std::move(portalOwned),
                                [&](const std::string& reason) { told.push_back(reason); });
    for (int i = 0; i < 3; ++i) {
        const FrameView frame = Read(screen);
        EXPECT_EQ(frame.width, test::FakeScreen::kWidth);
    }
    EXPECT_EQ(portal.grabs, 3);
    EXPECT_EQ(kwin.calls, 1) << "KWin is not asked again once it has refused";
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("not installed with its desktop file"), std::string::npos);
}

TEST_F(KWinScreenSourceTest, SilentKWinEndsTheReadWithoutHoldingTheCaller) {
    kwin.answer = FakeKWinScreenShot::Answer::Never;
    auto screen = source(std::chrono::milliseconds(300));
    screen->request();
    EXPECT_FALSE(screen->ready());
    // The fake KWin is served by this very thread: its call arriving shows the thread free.
    ASSERT_TRUE(WaitUntil([&] { return kwin.calls == 1; }));
    EXPECT_FALSE(screen->ready());
    ASSERT_TRUE(WaitUntil([&] { return screen->ready(); }));
    pollfd ready{screen->readyFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 1) << "the descriptor wakes the caller's loop";
    try {
        (void)screen->grab();
        FAIL() << "a read KWin never answered gave a frame";
    } catch (const FallbackScreenSource::Refused&) {
        FAIL() << "silence is no refusal";
    } catch (const ScreenReadError& error) {
        EXPECT_STREQ(error.what(),
                     "Unable to read the screen: KWin did not answer its screenshot call within "
                     "0.3 s; press Print again");
    }
}

TEST_F(KWinScreenSourceTest, PixelsCutShortAreAnError) {
    kwin.answer = FakeKWinScreenShot::Answer::ShortPipe;
    auto screen = source();
    screen->request();
    ASSERT_TRUE(WaitUntil([&] { return screen->ready(); }));
    EXPECT_THROW((void)screen->grab(), ScreenReadError);
}

// The route is offered without asking KWin at start-up: a bus without KWin's interface is
// found out by the first read, on the helper thread, and is a refusal, so the program goes
// on through the portal.
TEST_F(KWinScreenSourceTest, NoKWinOnTheBusIsARefusalFoundWithoutAScreenshot) {
    test::PrivateBus empty;
    KWinScreenSource screen(monitors, kTimeout, empty.address());
    screen.request();
    ASSERT_TRUE(WaitUntil([&] { return screen.ready(); }));
    try {
        (void)screen.grab();
        FAIL() << "a bus without KWin gave a frame";
    } catch (const FallbackScreenSource::Refused& refused) {
        EXPECT_STREQ(refused.what(),
                     "KWin offers no screenshot interface (org.kde.KWin.ScreenShot2) on the "
                     "session bus");
    }
    EXPECT_EQ(kwin.calls, 0) << "no screenshot taken to find out";
}

}  // namespace
}  // namespace grablet
