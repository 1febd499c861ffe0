#include <gtest/gtest.h>

#include "core/SessionChoice.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    const char* waylandDisplay;
    const char* sessionType;
    Session session;
};

class SessionChoiceTest : public testing::TestWithParam<Case> {};

TEST_P(SessionChoiceTest, Chooses) {
    EXPECT_EQ(SessionChoice(GetParam().waylandDisplay, GetParam().sessionType), GetParam().session);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionChoiceTest,
    testing::Values(Case{"NothingSet", nullptr, nullptr, Session::X11},
                    Case{"X11Session", nullptr, "x11", Session::X11},
                    Case{"WaylandDisplay", "wayland-0", nullptr, Session::Wayland},
                    Case{"WaylandDisplayInAnX11Session", "wayland-1", "x11", Session::Wayland},
                    Case{"WaylandSessionType", nullptr, "wayland", Session::Wayland},
                    Case{"WaylandSessionTypeAndDisplay", "wayland-1", "wayland", Session::Wayland},
                    Case{"EmptyWaylandDisplay", "", "x11", Session::X11},
                    Case{"EmptyWaylandDisplayInAWaylandSession", "", "wayland", Session::Wayland},
                    Case{"TtySession", nullptr, "tty", Session::X11},
                    Case{"EmptySessionType", nullptr, "", Session::X11},
                    Case{"SessionTypeIsNotAPrefix", nullptr, "waylandx", Session::X11}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
