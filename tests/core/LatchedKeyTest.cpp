#include <gtest/gtest.h>

#include <string>

#include "core/LatchedKey.h"

namespace grablet {
namespace {

// Steps: 'P' press, 'R' release, 'F' forgetPresses, 'L' letGo, 'r' read, '?' pending, 'u' whether
// the last read saw a release. Trace: a press or release gives 'w' when it wakes the descriptor,
// else '.'; a read gives '1' or '0'; a pending query 'p' or 'n'; 'u' gives 'u' or '-'.
struct Case {
    const char* name;
    std::string steps;
    std::string trace;
};

std::string Trace(const std::string& steps) {
    LatchedKey key;
    std::string trace;
    for (const char step : steps) {
        switch (step) {
            case 'P':
                trace += key.press() ? 'w' : '.';
                break;
            case 'R':
                trace += key.release() ? 'w' : '.';
                break;
            case 'F':
                key.forgetPresses();
                break;
            case 'L':
                key.letGo();
                break;
            case 'r':
                trace += key.read() ? '1' : '0';
                break;
            case '?':
                trace += key.pending() ? 'p' : 'n';
                break;
            case 'u':
                trace += key.releasedAtLastRead() ? 'u' : '-';
                break;
            default:
                ADD_FAILURE() << "unknown step " << step;
        }
    }
    return trace;
}

class LatchedKeyTest : public testing::TestWithParam<Case> {};

TEST_P(LatchedKeyTest, ReadsAndWakes) { EXPECT_EQ(Trace(GetParam().steps), GetParam().trace); }

INSTANTIATE_TEST_SUITE_P(
    Table, LatchedKeyTest,
    testing::Values(Case{"NothingHappened", "?r", "n0"},
                    // A tap shorter than a tick: pressed and released between two reads.
                    Case{"TapBetweenReadsIsReadOnce", "PRrr", "w.10"},
                    Case{"HeldKeyReadsDownUntilReleased", "PrrRr", "w11w0"},
                    Case{"SecondTapAfterARead", "PRrPRr", "w.1w.1"},
                    // Repeated presses (key repeat, a second route) wake the reader once.
                    Case{"RepeatedPressesWakeOnce", "PPP?r?", "w..p1n"},
                    Case{"ReleaseAloneWakes", "?R?r?", "nwp0n"},
                    Case{"ReadClearsPending", "P?r?P?", "wp1nwp"},
                    Case{"ForgetDropsAnUnreadTap", "PRF?r", "w.n0"},
                    Case{"ForgetKeepsAHeldKey", "PF?rRr", "wn1w0"},
                    Case{"PressAfterForgetWakes", "PRFPr", "w.w1"},
                    // A handed-over tap is a press and a release at once: the read tells both.
                    Case{"TapReadsDownAndReleased", "PRrurPrRPru", "w.1u0w1w.1u"},
                    Case{"HeldKeyIsNotReleased", "Prurru", "w1-11-"},
                    Case{"ForgetDropsTheRelease", "PRrFu", "w.1-"},
                    // Key repeat while held (read in between, as during the pause after a
                    // capture) is no press of its own: once released, the key reads up.
                    Case{"RepeatBeforeTheReleaseIsNoNewPress", "PrPPRr", "w1w..0"},
                    Case{"PressAfterTheReleaseIsANewPress", "PrRPr", "w1w.1"},
                    // A release that never came: let go, the next press is one again.
                    Case{"LetGoThenPressIsANewPress", "PrLrPr", "w10w1"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
