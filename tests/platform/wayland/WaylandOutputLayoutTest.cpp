#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ChoosePrimary.h"
#include "core/GrabletError.h"
#include "platform/wayland/SwaySession.h"
#include "platform/wayland/WaylandOutputLayout.h"

namespace grablet {
namespace {

using test::SwaySession;

std::string NameOfPrimary(const std::vector<OutputGeometry>& layout) {
    const std::optional<std::size_t> chosen = ChoosePrimary(layout);
    return chosen ? layout[*chosen].name : std::string("none");
}

TEST(WaylandOutputLayoutTest, SaysWhyWithoutACompositor) {
    try {
        WaylandOutputLayout layout("/nonexistent/wayland-9");
        FAIL() << "connected to nothing";
    } catch (const GrabletError& e) {
        EXPECT_STREQ(e.what(),
                     "Unable to connect to the Wayland display \"/nonexistent/wayland-9\"");
    }
}

// A scaled output and a turned one: the rectangles are the logical ones windows (and KWin's
// CaptureArea) are placed in, and a move after one call shows at the next.
TEST(WaylandOutputLayoutTest, GivesTheLogicalLayoutAsItIsNow) {
    SwaySession sway(1280, 720);
    sway.swaymsg({"output HEADLESS-1 scale 2"});
    sway.swaymsg({"create_output"});
    sway.swaymsg({"output HEADLESS-2 mode 800x600 position 640 0 transform 90"});

    WaylandOutputLayout source(sway.display());
    std::vector<OutputGeometry> layout = source.outputs();
    ASSERT_EQ(layout.size(), 2u);
    const OutputGeometry scaled{.x = 0,
                                .y = 0,
                                .width = 640,
                                .height = 360,
                                .primary = false,
                                .scale = 2,
                                .name = "HEADLESS-1",
                                .transform = 0};
    const OutputGeometry turned{.x = 640,
                                .y = 0,
                                .width = 600,
                                .height = 800,
                                .primary = false,
                                .scale = 1,
                                .name = "HEADLESS-2",
                                // sway turns clockwise, Wayland counts the other way round.
                                .transform = 3};
    EXPECT_EQ(layout[0], scaled);
    EXPECT_EQ(layout[1], turned);
    EXPECT_EQ(NameOfPrimary(layout), "HEADLESS-1");

    sway.swaymsg({"output HEADLESS-2 position 0 0"});
    sway.swaymsg({"output HEADLESS-1 position 600 0"});
    layout = source.outputs();
    ASSERT_EQ(layout.size(), 2u);
    EXPECT_EQ(layout[0].x, 600);
    EXPECT_EQ(layout[1].x, 0);
    EXPECT_EQ(NameOfPrimary(layout), "HEADLESS-2");
}

}  // namespace
}  // namespace grablet
