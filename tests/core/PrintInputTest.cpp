#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "core/PrintInput.h"
#include "support/FakePressSource.h"
#include "support/FakeWakeUp.h"

namespace grablet {
namespace {

// Steps, separated by spaces. The input: 'a' arm, 'd' disarm, 'open'/'close' the gate.
// Words that come by themselves: 'P' press, 'R' release, 'B' the compositor ran the capture
// binding, 'C' a `grablet --capture` call. A source the input asks: 'qP', 'qR', 'qB' wait
// in it until asked, 'H' the key is held there when armed, 'mE'/'mP'/'mL' its mode (Events,
// Polling, Lost). '+N': N milliseconds pass.
// Looks, each adding to the trace: 'r' printDown ('1'/'0'), 'u' releasedAtLastRead ('u'/'-'),
// 'w' whether the wake-up rings ('w'/'-'), 'f' eventFd ('f' the wake-up's, 'x' none),
// 's' source ('E', 'P', 'L'), 'h' whether the asked source still holds words ('h'/'-').
struct Case {
    const char* name;
    std::string steps;
    std::string trace;
    // Whether the input has the asked source at all.
    bool asks = false;
};

char Letter(KeySource source) {
    switch (source) {
        case KeySource::Events:
            return 'E';
        case KeySource::Polling:
            return 'P';
        case KeySource::Lost:
            return 'L';
    }
    return '?';
}

std::string Trace(const Case& c) {
    test::FakeWakeUp wakeUp;
    test::FakePressSource asked;
    PrintInput input(wakeUp);
    if (c.asks) input.addSource(asked);
    PrintInput::TimePoint now = PrintInput::TimePoint{} + std::chrono::hours(1);
    std::string trace;
    std::istringstream steps(c.steps);
    std::string step;
    while (steps >> step) {
        asked.now = now;
        if (step == "a") {
            input.arm();
        } else if (step == "d") {
            input.disarm();
        } else if (step == "open" || step == "close") {
            input.setOpen(step == "open");
        } else if (step == "P") {
            input.press();
        } else if (step == "R") {
            input.release();
        } else if (step == "B") {
            input.bindingRan(now);
        } else if (step == "C") {
            input.commandCame(now);
        } else if (step.size() == 2 && step[0] == 'q') {
            asked.waiting += step[1];
        } else if (step == "H") {
            asked.held = true;
        } else if (step == "mE" || step == "mP" || step == "mL") {
            asked.kind = step == "mE"   ? KeySource::Events
                         : step == "mP" ? KeySource::Polling
                                        : KeySource::Lost;
        } else if (step[0] == '+') {
            now += std::chrono::milliseconds(std::stoi(step.substr(1)));
        } else if (step == "r") {
            trace += input.printDown() ? '1' : '0';
        } else if (step == "u") {
            trace += input.releasedAtLastRead() ? 'u' : '-';
        } else if (step == "w") {
            trace += wakeUp.ringing ? 'w' : '-';
        } else if (step == "f") {
            const int fd = input.eventFd();
            EXPECT_TRUE(fd == -1 || fd == test::FakeWakeUp::kFd) << fd;
            trace += fd == test::FakeWakeUp::kFd ? 'f' : 'x';
        } else if (step == "s") {
            trace += Letter(input.source());
        } else if (step == "h") {
            trace += asked.waiting.empty() ? '-' : 'h';
        } else {
            ADD_FAILURE() << "unknown step " << step;
        }
    }
    return trace;
}

class PrintInputTest : public testing::TestWithParam<Case> {};

TEST_P(PrintInputTest, OneKeyFromEverySource) { EXPECT_EQ(Trace(GetParam()), GetParam().trace); }

INSTANTIATE_TEST_SUITE_P(
    Keys, PrintInputTest,
    testing::Values(Case{"PressAndReleaseWake", "a w P w r w R w r w", "-w1-w0-"},
                    // A tap shorter than a tick.
                    Case{"TapBetweenReads", "a P R w r u r", "w1u0"},
                    Case{"HeldKeyStaysDown", "a P r r R r", "110"},
                    Case{"DisarmedIgnoresPressesAndRingsNothing", "f s P R w f r a f s r",
                         "xL-x0fE0"},
                    Case{"HeldWhileArmingCountsAsDown", "P a w r", "-1"},
                    Case{"DisarmForgetsAnUnreadTap", "a P R d a r", "0"},
                    Case{"ATapAfterAReadWakesAgain", "a P R r w P w", "1-w"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// The compositor's word and the call of the `grablet --capture` it started are one press,
// whichever comes first; each alone is a press, a tap of its own.
INSTANTIATE_TEST_SUITE_P(
    Pairing, PrintInputTest,
    testing::Values(
        Case{"CommandAloneIsATap", "a C w r u r", "w1u0"},
        Case{"BindingAloneIsATap", "a B w r u r", "w1u0"},
        Case{"BindingThenItsCommand", "a B r +12 C w r", "1-0"},
        Case{"CommandBeforeTheCompositorsWord", "a C r +3 B w r", "1-0"},
        Case{"BindingJustAfterALoneCall", "a C r +500 B r", "10"},
        Case{"BindingWellAfterALoneCall", "a C r +501 B w r", "1w1"},
        Case{"CommandJustWithinTheWindow", "a B r +5000 C r", "10"},
        Case{"CommandLaterThanTheWindow", "a B r +5001 C r", "11"},
        Case{"TwoQuickPresses", "a B r +300 B r +20 C r +20 C r", "1100"},
        Case{"ScriptCallDuringAPress", "a B r +5 C r +7 C r", "101"},
        Case{"CommandWhileOffIsDropped", "C a r", "0"},
        // Pairing goes on while capture is off: the call of a binding from then is no press.
        Case{"BindingWhileOffStillPairsItsCall", "B a +10 C w r", "-0"},
        // The compositor's word waiting unread is heard before the call is counted.
        Case{"AWaitingBindingIsHeardBeforeTheCall", "a qB C h r r", "-10", true},
        Case{"AWaitingBindingThenItsCall", "a qB r +12 C r", "10", true}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// A source that is asked: XInput 2, Windows' raw input, sway's socket.
INSTANTIATE_TEST_SUITE_P(
    AskedSources, PrintInputTest,
    testing::Values(
        // The reader is awake while it asks: nothing rings for what it hears.
        Case{"ReadingAsksTheSource", "a qP w h r w h", "-h1--", true},
        Case{"ATapWaitingInTheSource", "a qP qR r u r", "1u0", true},
        Case{"UnarmedItIsNotAsked", "qP r h", "0h", true},
        Case{"HeldAtArmCountsAsDown", "H a w r r", "-11", true},
        // The input's mode is the source's: polled, it needs ticks; gone, nothing comes.
        Case{"ModeFollowsTheSource", "s a s f mP s f mL s f mE s f", "LEfPxLxEf", true},
        // Without asked sources every word comes by itself.
        Case{"NoSourceMeansEvents", "s a s f", "LEf"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// The program that is second in a session leaves Print to the first.
INSTANTIATE_TEST_SUITE_P(
    Gate, PrintInputTest,
    testing::Values(
        // Read while closed, so that words do not pile up; a press then is forgotten.
        Case{"AClosedGateReadsTheKeyButReportsNothing", "close a qP qR r u h open P R r u", "0--1u",
             true},
        Case{"OpeningCountsAKeyStillHeld", "close a P r open r", "01"},
        Case{"ClosedCommandsAreNotPresses", "close a C r open r", "00"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
