#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/RouteChoice.h"

namespace grablet {
namespace {

// The compositor's own copies it offers: none (KWin, GNOME), wlroots' only (sway 1.7), or
// both (sway 1.12).
enum class Copies { None, Wlr, ExtAndWlr };

struct RouteCase {
    const char* name;
    SessionFacts facts;
    // Which of the compositor's own copies serve when asked (the other routes always do).
    Copies copies;
    ScreenRoute screen;
    KeyRoute key;
    bool windowsOnX;
};

class RouteChoiceTest : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteChoiceTest, TakesTheRouteTheSessionOffers) {
    const RouteCase& c = GetParam();
    const RouteChoice choice = ChooseRoute(c.facts, [&c](ScreenRoute route) {
        const bool refused = (route == ScreenRoute::ImageCopy && c.copies != Copies::ExtAndWlr) ||
                             (route == ScreenRoute::DirectCopy && c.copies == Copies::None);
        return refused ? "no screen copies" : "";
    });
    EXPECT_EQ(choice.screen, c.screen);
    if (choice.screen == ScreenRoute::None) {
        EXPECT_STRNE(choice.reason.c_str(), "");
        return;
    }
    EXPECT_EQ(choice.key, c.key);
    EXPECT_EQ(choice.windowsOnX, c.windowsOnX);
}

// Facts, then the compositor's own copies.
INSTANTIATE_TEST_SUITE_P(
    Sessions, RouteChoiceTest,
    testing::Values(
        RouteCase{"PlainX11",
                  {.xDisplay = true, .sessionBus = true},
                  Copies::None,
                  ScreenRoute::X11,
                  KeyRoute::X11,
                  true},
        RouteCase{"X11WithoutBus",
                  {.xDisplay = true},
                  Copies::None,
                  ScreenRoute::X11,
                  KeyRoute::X11,
                  true},
        RouteCase{"NoDisplayAtAll",
                  {.sessionBus = true},
                  Copies::None,
                  ScreenRoute::None,
                  KeyRoute::X11,
                  false},
        RouteCase{"SwayDirectCopyWindowsOnXWayland",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .sessionBus = true},
                  Copies::Wlr,
                  ScreenRoute::DirectCopy,
                  KeyRoute::Portal,
                  true},
        RouteCase{"Sway112PrefersTheSharedProtocol",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .sessionBus = true},
                  Copies::ExtAndWlr,
                  ScreenRoute::ImageCopy,
                  KeyRoute::Portal,
                  true},
        RouteCase{"ImageCopyNeedsNoBus",
                  {.waylandNamed = true, .waylandDisplay = true},
                  Copies::ExtAndWlr,
                  ScreenRoute::ImageCopy,
                  KeyRoute::Portal,
                  false},
        RouteCase{"DirectCopyNeedsNoBus",
                  {.waylandNamed = true, .waylandDisplay = true},
                  Copies::Wlr,
                  ScreenRoute::DirectCopy,
                  KeyRoute::Portal,
                  false},
        RouteCase{"GnomeOrKdePortal",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .sessionBus = true},
                  Copies::None,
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
                  Copies::None,
                  ScreenRoute::KWin,
                  KeyRoute::Portal,
                  true},
        // A native Wayland program on Plasma (no DISPLAY): the layout comes from xdg-output.
        RouteCase{
            "KWinWithoutXWayland",
            {.waylandNamed = true, .waylandDisplay = true, .kdeDesktop = true, .sessionBus = true},
            Copies::None,
            ScreenRoute::KWin,
            KeyRoute::Portal,
            false},
        // Only XWayland's DISPLAY reached the program: its RandR still lays the monitors out.
        RouteCase{
            "KWinThroughXWaylandOnly",
            {.xDisplay = true, .xDisplayIsXWayland = true, .kdeDesktop = true, .sessionBus = true},
            Copies::None,
            ScreenRoute::KWin,
            KeyRoute::Portal,
            true},
        RouteCase{"WaylandWithoutXWayland",
                  {.waylandNamed = true, .waylandDisplay = true, .sessionBus = true},
                  Copies::None,
                  ScreenRoute::Portal,
                  KeyRoute::Portal,
                  false},
        // Only DISPLAY reached the program (ssh, a terminal
        // multiplexer): never the black XWayland root.
        RouteCase{"OnlyAnXWaylandDisplayTakesThePortal",
                  {.xDisplay = true, .xDisplayIsXWayland = true, .sessionBus = true},
                  Copies::None,
                  ScreenRoute::Portal,
                  KeyRoute::Portal,
                  true},
        RouteCase{"OnlyAnXWaylandDisplayAndNoBusFails",
                  {.xDisplay = true, .xDisplayIsXWayland = true},
                  Copies::None,
                  ScreenRoute::None,
                  KeyRoute::Portal,
                  true},
        // The direct copy needs a Wayland connection of its own.
        RouteCase{"XWaylandOnlyIgnoresDirectCopy",
                  {.xDisplay = true, .xDisplayIsXWayland = true, .sessionBus = true},
                  Copies::ExtAndWlr,
                  ScreenRoute::Portal,
                  KeyRoute::Portal,
                  true},
        // WAYLAND_DISPLAY names a display nobody answers on.
        RouteCase{"DeadWaylandDisplayWithoutX",
                  {.waylandNamed = true, .sessionBus = true},
                  Copies::None,
                  ScreenRoute::None,
                  KeyRoute::X11,
                  false},
        RouteCase{"DeadWaylandDisplayBesideARealXServer",
                  {.waylandNamed = true, .xDisplay = true, .sessionBus = true},
                  Copies::Wlr,
                  ScreenRoute::X11,
                  KeyRoute::X11,
                  true},
        RouteCase{"DeadWaylandDisplayBesideXWayland",
                  {.waylandNamed = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .sessionBus = true},
                  Copies::Wlr,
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
                  {ScreenRoute::ImageCopy, ScreenRoute::DirectCopy, ScreenRoute::Portal}},
        AskedCase{"KdeWithXWayland",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .kdeDesktop = true,
                   .sessionBus = true},
                  {ScreenRoute::ImageCopy, ScreenRoute::DirectCopy, ScreenRoute::KWin,
                   ScreenRoute::Portal}},
        AskedCase{
            "KdeWithoutXWayland",
            {.waylandNamed = true, .waylandDisplay = true, .kdeDesktop = true, .sessionBus = true},
            {ScreenRoute::ImageCopy, ScreenRoute::DirectCopy, ScreenRoute::KWin,
             ScreenRoute::Portal}},
        AskedCase{"WaylandWithoutBus",
                  {.waylandNamed = true,
                   .waylandDisplay = true,
                   .xDisplay = true,
                   .xDisplayIsXWayland = true,
                   .kdeDesktop = true},
                  {ScreenRoute::ImageCopy, ScreenRoute::DirectCopy}},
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
