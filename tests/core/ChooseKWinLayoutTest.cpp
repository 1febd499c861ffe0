#include <gtest/gtest.h>

#include <string>

#include "core/ChooseKWinLayout.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    SessionFacts facts;
    KWinLayout layout;
};

class ChooseKWinLayoutTest : public testing::TestWithParam<Case> {};

TEST_P(ChooseKWinLayoutTest, AsksTheDisplayThatShowsTheDesktop) {
    EXPECT_EQ(ChooseKWinLayout(GetParam().facts), GetParam().layout);
}

constexpr SessionFacts kPlasmaWayland{
    .waylandNamed = true, .waylandDisplay = true, .kdeDesktop = true, .sessionBus = true};

SessionFacts With(SessionFacts facts, bool xDisplay, bool xWayland) {
    facts.xDisplay = xDisplay;
    facts.xDisplayIsXWayland = xWayland;
    return facts;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseKWinLayoutTest,
    testing::Values(
        // The primary flag is only to be had from RandR.
        Case{"WaylandWithXWayland", With(kPlasmaWayland, true, true), KWinLayout::RandR},
        Case{"WaylandWithoutXWayland", With(kPlasmaWayland, false, false),
             KWinLayout::WaylandOutputs},
        // DISPLAY naming some other X server (a nested or remote one) says nothing about
        // KWin's screens.
        Case{"WaylandBesideAnotherXServer", With(kPlasmaWayland, true, false),
             KWinLayout::WaylandOutputs},
        Case{"PlasmaOnX11",
             {.xDisplay = true, .kdeDesktop = true, .sessionBus = true},
             KWinLayout::RandR},
        Case{"DeadWaylandDisplayBesidePlasmaOnX11",
             {.waylandNamed = true, .xDisplay = true, .kdeDesktop = true, .sessionBus = true},
             KWinLayout::RandR}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
