#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PressPairing.h"

namespace grablet {
namespace {

// What reaches the program, in order: 'B' the compositor ran the binding, 'C' a
// `grablet --capture` call, each at a time in milliseconds from the first; a binding's
// words were read before at `heardAfterMs` (-1: just now).
struct Word {
    char what;
    int atMs;
    int heardAfterMs = -1;
};

struct PairingCase {
    const char* name;
    std::vector<Word> words;
    // 'P' for a word that is a press, '-' for one that completes a pair.
    const char* presses;
};

class PressPairingTest : public testing::TestWithParam<PairingCase> {};

TEST_P(PressPairingTest, CountsEachPressOnce) {
    PressPairing pairing;
    const auto start = PressPairing::TimePoint{} + std::chrono::hours(1);
    std::string seen;
    for (const Word& word : GetParam().words) {
        const auto now = start + std::chrono::milliseconds(word.atMs);
        const auto heardAfter =
            word.heardAfterMs < 0 ? now : start + std::chrono::milliseconds(word.heardAfterMs);
        const bool press =
            word.what == 'B' ? pairing.bindingRan(now, heardAfter) : pairing.commandCame(now);
        seen += press ? 'P' : '-';
    }
    EXPECT_EQ(seen, GetParam().presses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressPairingTest,
    testing::Values(
        PairingCase{"BindingThenItsCommand", {{'B', 0}, {'C', 12}}, "P-"},
        PairingCase{"CommandBeforeTheCompositorsWord", {{'C', 0}, {'B', 3}}, "P-"},
        PairingCase{"CommandsWithoutBinding", {{'C', 0}, {'C', 1500}}, "PP"},
        PairingCase{"BindingsWhoseCommandFails", {{'B', 0}, {'B', 1500}}, "PP"},
        PairingCase{"TwoQuickPresses", {{'B', 0}, {'B', 300}, {'C', 320}, {'C', 340}}, "PP--"},
        PairingCase{"PressAfterPress", {{'B', 0}, {'C', 10}, {'B', 1200}, {'C', 1215}}, "P-P-"},
        PairingCase{"ScriptCallDuringAPress", {{'B', 0}, {'C', 5}, {'C', 12}}, "P-P"},
        PairingCase{"CommandLaterThanTheWindow", {{'B', 0}, {'C', 5001}}, "PP"},
        PairingCase{"CommandJustWithinTheWindow", {{'B', 0}, {'C', 5000}}, "P-"},
        PairingCase{"BindingJustAfterALoneCall", {{'C', 0}, {'B', 500}}, "P-"},
        PairingCase{"LoneCallLeavesALaterPressAlone", {{'C', 0}, {'B', 1400}, {'C', 1412}}, "PP-"},
        // The call came first and captured; the compositor's word, written late, waited
        // unread through the capture and its pause: still the same press.
        PairingCase{"BindingReadAfterThePause", {{'C', 0}, {'B', 1150, 0}}, "P-"},
        PairingCase{"BindingHeardToComeLate", {{'C', 0}, {'B', 1150, 1000}}, "PP"},
        PairingCase{"UnreadStretchIsBounded", {{'C', 0}, {'B', 3100, 0}}, "PP"},
        PairingCase{"ExpiredHalfSwallowsNoLaterPress",
                    {{'B', 0}, {'B', 6000}, {'C', 6010}, {'C', 7000}},
                    "PP-P"}),
    [](const testing::TestParamInfo<PairingCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
