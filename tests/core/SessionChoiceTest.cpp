#include <gtest/gtest.h>

#include "core/SessionChoice.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    SessionFacts facts;
    Session session;
};

class SessionChoiceTest : public testing::TestWithParam<Case> {};

TEST_P(SessionChoiceTest, ChoosesFromWhatAnswered) {
    EXPECT_EQ(SessionChoice(GetParam().facts), GetParam().session);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionChoiceTest,
    testing::Values(
        Case{"NothingAnswers", {}, Session::None},
        Case{"RealXServer", {.xDisplay = true}, Session::X11},
        // A stale WAYLAND_DISPLAY (a terminal multiplexer, a profile) beside a real X server.
        Case{"DeadWaylandDisplayBesideARealXServer",
             {.waylandNamed = true, .xDisplay = true},
             Session::X11},
        Case{"DeadWaylandDisplayAlone", {.waylandNamed = true}, Session::None},
        Case{"Compositor", {.waylandNamed = true, .waylandDisplay = true}, Session::Wayland},
        Case{"CompositorWithXWayland",
             {.waylandNamed = true,
              .waylandDisplay = true,
              .xDisplay = true,
              .xDisplayIsXWayland = true},
             Session::Wayland},
        // A compositor in a window of a real X server: its clients are on the compositor.
        Case{"CompositorBesideARealXServer",
             {.waylandNamed = true, .waylandDisplay = true, .xDisplay = true},
             Session::Wayland},
        // Only DISPLAY reached the program (ssh, a terminal multiplexer).
        Case{"OnlyXWayland", {.xDisplay = true, .xDisplayIsXWayland = true}, Session::Wayland},
        Case{"DeadWaylandDisplayBesideXWayland",
             {.waylandNamed = true, .xDisplay = true, .xDisplayIsXWayland = true},
             Session::Wayland}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
