#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/RouteChoice.h"

namespace grablet {
namespace {

struct RouteCase {
    const char* name;
    SessionFacts facts;
    // What the compositor's own copy answers when asked (the other routes serve when asked).
    bool directCopyServes;
    ScreenRoute screen;
    KeyRoute key;
    bool windowsOnX;
};

class RouteChoiceTest : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteChoiceTest, TakesTheRouteTheSessionOffers) {
    const RouteCase& c = GetParam();
    const RouteChoice choice = ChooseRoute(c.facts, [&c](ScreenRoute route) {
        return route == ScreenRoute::DirectCopy && !c.directCopyServes ? "no screen copies" : "";
    });
    EXPECT_EQ(choice.screen, c.screen);
    if (choice.screen == ScreenRoute::None) {
        EXPECT_STRNE(choice.reason.c_str(), "");
        return;
    }
    EXPECT_EQ(choice.key, c.key);
    EXPECT_EQ(choice.windowsOnX, c.windowsOnX);
}

// Facts, then whether the compositor's own copy serves.
INSTANTIATE_TEST_SUITE_P(
    Sessions, RouteChoiceTest,
    testing::Values(
        RouteCase{"PlainX11",
                  {.xDisplay = true, .sessionBus = true},
                  false,
                  ScreenRoute::X11,
                  KeyRoute::X11,
                  true},
        RouteCase{
            "X11WithoutBus", {.xDisplay = true}, false, ScreenRoute::X11, KeyRoute::X11, true},
        RouteCase{
            "NoDisplayAtAll", {.sessionBus = true}, false, ScreenRoute::None, KeyRoute::X11, false},
        RouteCase{"SwayDirectCopyWindowsOnXWayland",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .sessionBus = true},
                  true,
                  ScreenRoute::DirectCopy,
                  KeyRoute::Portal,
                  true},
        RouteCase{"DirectCopyNeedsNoBus",
                  {.waylandNamed = true, .waylandDisplay = true},
                  true,
                  ScreenRoute::DirectCopy,
                  KeyRoute::Portal,
                  false},
        RouteCase{"GnomeOrKdePortal",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .sessionBus = true},
                  false,
                  ScreenRoute::Portal,
                  KeyRoute::Portal,
                  true},
        RouteCase{"KdeKWinScreenshot",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .kdeDesktop = true,
                   .sessionBus = true},
                  false,
                  ScreenRoute::KWin,
                  KeyRoute::Portal,
                  true},
        RouteCase{
            "KWinNeedsXWaylandForItsLayout",
            {.waylandNamed = true, .waylandDisplay = true, .kdeDesktop = true, .sessionBus = true},
            false,
            ScreenRoute::Portal,
            KeyRoute::Portal,
            false},
        RouteCase{"WaylandWithoutXWayland",
                  {.waylandNamed = true, .waylandDisplay = true, .sessionBus = true},
                  false,
                  ScreenRoute::Portal,
                  KeyRoute::Portal,
                  false},
        // Only DISPLAY reached the program (ssh, a terminal
        // multiplexer): never the black XWayland root.
        RouteCase{"OnlyAnXWaylandDisplayTakesThePortal",
                  {.xDisplay = true, .xDisplayIsXWayland = true, .sessionBus = true},
                  false,
                  ScreenRoute::Portal,
                  KeyRoute::Portal,
                  true},
        RouteCase{"OnlyAnXWaylandDisplayAndNoBusFails",
                  {.xDisplay = true, .xDisplayIsXWayland = true},
                  false,
                  ScreenRoute::None,
                  KeyRoute::Portal,
                  true},
        // The direct copy needs a Wayland connection of its own.
        RouteCase{"XWaylandOnlyIgnoresDirectCopy",
                  {.xDisplay = true, .xDisplayIsXWayland = true, .sessionBus = true},
                  true,
                  ScreenRoute::Portal,
                  KeyRoute::Portal,
                  true},
        // WAYLAND_DISPLAY names a display nobody answers on.
        RouteCase{"DeadWaylandDisplayWithoutX",
                  {.waylandNamed = true, .sessionBus = true},
                  false,
                  ScreenRoute::None,
                  KeyRoute::X11,
                  false},
        RouteCase{"DeadWaylandDisplayBesideARealXServer",
                  {.waylandNamed = true, .xDisplay = true, .sessionBus = true},
                  true,
                  ScreenRoute::X11,
                  KeyRoute::X11,
                  true},
        RouteCase{"DeadWaylandDisplayBesideXWayland",
                  {.waylandNamed = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .sessionBus = true},
                  true,
                  ScreenRoute::Portal,
                  KeyRoute::Portal,
                  true}),
    [](const testing::TestParamInfo<RouteCase>& row) { return std::string(row.param.name); });

// Which routes are asked, in which order, when none of them serves; the reason is then the
// last one's.
struct AskedCase {
    const char* name;
    SessionFacts facts;
    std::vector<ScreenRoute> asked;
};

class RouteTableTest : public testing::TestWithParam<AskedCase> {};

TEST_P(RouteTableTest, AsksOnlyTheRoutesWorthAskingInTheTablesOrder) {
    const AskedCase& c = GetParam();
    std::vector<ScreenRoute> asked;
    const RouteChoice choice = ChooseRoute(c.facts, [&asked](ScreenRoute route) {
        asked.push_back(route);
        return std::string(DescribeRoute(route)) + " does not serve";
    });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(choice.screen, ScreenRoute::None);
    if (!asked.empty()) {
        EXPECT_EQ(choice.reason, std::string(DescribeRoute(asked.back())) + " does not serve");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RouteTableTest,
    testing::Values(
        AskedCase{"X11", {.xDisplay = true, .sessionBus = true}, {ScreenRoute::X11}},
        AskedCase{"SwayWithXWayland",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .sessionBus = true},
                  {ScreenRoute::DirectCopy, ScreenRoute::Portal}},
        AskedCase{"KdeWithXWayland",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .kdeDesktop = true,
                   .sessionBus = true},
                  {ScreenRoute::DirectCopy, ScreenRoute::KWin, ScreenRoute::Portal}},
        AskedCase{
            "KdeWithoutXWayland",
            {.waylandNamed = true, .waylandDisplay = true, .kdeDesktop = true, .sessionBus = true},
            {ScreenRoute::DirectCopy, ScreenRoute::Portal}},
        AskedCase{"WaylandWithoutBus",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .kdeDesktop = true},
                  {ScreenRoute::DirectCopy}},
        AskedCase{"NothingAnswers", {.waylandNamed = true, .sessionBus = true}, {}}),
    [](const testing::TestParamInfo<AskedCase>& row) { return std::string(row.param.name); });

TEST(RouteTableTest, EachRouteHasARowAndALineOfItsOwn) {
    std::vector<std::string> lines;
    for (const ScreenRouteRow& row : ScreenRoutes()) {
        EXPECT_STREQ(DescribeRoute(row.route), row.line);
        lines.emplace_back(row.line);
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
    EXPECT_STREQ(DescribeRoute(ScreenRoute::None), "grablet: no way to read the screen");
}

}  // namespace
}  // namespace grablet
