#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "core/CaptureSwitch.h"
#include "core/FileCreateError.h"
#include "core/PrintInput.h"
#include "support/FakeKeyState.h"
#include "support/FakeSleeper.h"
#include "support/FakeWakeUp.h"

namespace grablet {
namespace {

using ScriptedKey = test::FakeKeyState;
using RecordingSleeper = test::FakeSleeper;

class CaptureSwitchTest : public ::testing::Test {
protected:
    CaptureSwitch sw{
        key,
        [this](const std::string& directory) {
            directories.push_back(directory);
            busyAtCapture.push_back(sw.busy());
            if (failing.count(static_cast<int>(directories.size())) != 0) {
                throw FileCreateError("Unable to create file \"" + directory + "/x.jpg\"");
            }
        },
        [this] { ++releases; }, sleeper};

    // One tick; "." nothing captured, "C" a capture and its pause, "F" a failed capture.
    char tickOutcome() {
        const auto before = directories.size();
        const auto pausesBefore = sleeper.pauses.size();
        try {
            sw.tick();
        } catch (const FileCreateError&) {
            EXPECT_FALSE(sw.busy());
            EXPECT_EQ(sleeper.pauses.size(), pausesBefore) << "no pause after a failure";
            return 'F';
        }
        if (directories.size() == before) return '.';
        EXPECT_EQ(sleeper.pauses.size(), pausesBefore + 1);
        EXPECT_EQ(sleeper.pauses.back(), std::chrono::milliseconds(1000));
        EXPECT_FALSE(sw.busy());
        return 'C';
    }

    ScriptedKey key;
    RecordingSleeper sleeper;
    std::vector<std::string> directories;
    std::vector<bool> busyAtCapture;
    std::set<int> failing;  // 1-based capture attempts that throw
    int releases = 0;
};

struct TickCase {
    const char* name;
    // At each tick: '1' key reported down, '0' up, 't' a whole tap since the last tick
    // (down, and released in between).
    std::string keys;
    std::set<int> failing;
    std::string expected;
};

class CaptureSwitchTickTest : public CaptureSwitchTest,
                              public testing::WithParamInterface<TickCase> {};

TEST_P(CaptureSwitchTickTest, TicksFollowTheKey) {
    const TickCase& c = GetParam();
    failing = c.failing;
    sw.toggle();
    std::string outcome;
    for (const char k : c.keys) {
        key.down = k != '0';
        key.released = k == 't';
        outcome += tickOutcome();
    }
    EXPECT_EQ(outcome, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CaptureSwitchTickTest,
    testing::Values(TickCase{"KeyUpTakesNothing", "000", {}, "..."},
                    TickCase{"HeldKeyCapturesOncePerTickEachFollowedByThePause", "111", {}, "CCC"},
                    TickCase{"PressReleasePress", "101", {}, "C.C"},
                    TickCase{"FailureWaitsUntilTheKeyWasSeenUp", "1101", {1}, "F..C"},
                    TickCase{"FailureWhileTheKeyStaysDownDoesNotRepeat", "1111", {1}, "F..."},
                    TickCase{"NewPressAfterAFailureFailsAgain", "101", {1, 2}, "F.F"},
                    TickCase{"TapAfterAFailedTapCaptures", "tt", {1}, "FC"},
                    TickCase{"TapAfterAFailedHoldCaptures", "11t", {1}, "F.C"},
                    // The key was up when the capture failed: nothing to wait for.
                    TickCase{"PressAfterAFailedTapCaptures", "t1", {1}, "FC"},
                    TickCase{
                        "SuccessesAfterARecoveredFailureGoOnEveryTick", "10111", {1}, "F.CCC"}),
    [](const testing::TestParamInfo<TickCase>& row) { return std::string(row.param.name); });

TEST_F(CaptureSwitchTest, CaptureUsesTheCurrentDirectoryAndIsNotBusy) {
    sw.toggle();
    key.down = true;
    sw.setDirectory("/tmp/first");
    sw.tick();
    sw.setDirectory("");
    sw.tick();
    EXPECT_EQ(directories, (std::vector<std::string>{"/tmp/first", ""}));
    EXPECT_EQ(busyAtCapture, (std::vector<bool>{false, false}));
}

TEST_F(CaptureSwitchTest, BusyDuringThePauseBlocksTicks) {
    sw.toggle();
    key.down = true;
    bool busySeen = false;
    sleeper.during = [&] {
        busySeen = sw.busy();
        sw.tick();  // a tick dispatched while paused must not capture
    };
    sw.tick();
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(directories.size(), 1U);
    EXPECT_FALSE(sw.busy());
}

TEST_F(CaptureSwitchTest, FailurePropagatesUnchanged) {
    failing = {1};
    sw.toggle();
    key.down = true;
    try {
        sw.tick();
        FAIL() << "no exception";
    } catch (const FileCreateError& e) {
        EXPECT_STREQ(e.what(), "Unable to create file \"/x.jpg\"");
    }
    EXPECT_FALSE(sw.busy());
    EXPECT_TRUE(sw.waitingForRelease());
    EXPECT_TRUE(sw.isOn());
}

TEST_F(CaptureSwitchTest, SwitchingArmsAndDisarmsTheKeyAndReleasesBuffers) {
    sw.setDirectory("/pics");
    EXPECT_FALSE(sw.isOn());
    EXPECT_TRUE(sw.toggle());
    EXPECT_EQ(key.arms, 1);
    EXPECT_FALSE(sw.toggle());
    EXPECT_EQ(key.disarms, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(sw.directory(), "/pics");
    EXPECT_FALSE(sw.busy());
}

TEST_F(CaptureSwitchTest, OffReadsNothingAndCapturesNothing) {
    key.down = true;
    sw.tick();
    sw.toggle();
    sw.toggle();
    sw.tick();
    EXPECT_EQ(key.reads, 0);
    EXPECT_TRUE(directories.empty());
}

TEST_F(CaptureSwitchTest, OffAndOnForgetsAWaitForRelease) {
    failing = {1};
    sw.toggle();
    key.down = true;
    EXPECT_EQ(tickOutcome(), 'F');
    sw.toggle();
    sw.toggle();
    EXPECT_FALSE(sw.waitingForRelease());
    EXPECT_EQ(tickOutcome(), 'C');
}

// A screen that answers later (the desktop's portal): the press requests, a later tick
// captures, and nothing waits in between.
class CaptureSwitchLaterScreenTest : public CaptureSwitchTest {
protected:
    CaptureSwitch later{
        key,
        [this](const std::string& directory) {
            directories.push_back(directory);
            if (failing.count(static_cast<int>(directories.size())) != 0) {
                throw FileCreateError("Unable to create file \"x.jpg\"");
            }
        },
        [this] { ++releases; }, sleeper,
        CaptureSwitch::ScreenRead{[this] { ++requests; }, [this] { return answered; }}};
    int requests = 0;
    bool answered = false;
};

TEST_F(CaptureSwitchLaterScreenTest, BusyFromThePressUntilTheAnswerAndOneRequestOnly) {
    later.toggle();
    key.down = true;
    later.tick();
    later.tick();  // the key still held: no second request while the first is open
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(directories.empty());
    EXPECT_TRUE(later.busy());
    EXPECT_FALSE(later.ticksNeeded()) << "the answer wakes the shell, not a timer";
    answered = true;
    key.down = false;
    later.tick();
    EXPECT_EQ(directories.size(), 1U);
    EXPECT_EQ(sleeper.pauses.size(), 1U);
    EXPECT_FALSE(later.busy());
}

TEST_F(CaptureSwitchLaterScreenTest, AFailedAnswerLeavesTheNextTapWorking) {
    failing = {1};
    later.toggle();
    key.down = true;
    key.released = true;
    later.tick();
    answered = true;
    EXPECT_THROW(later.tick(), FileCreateError);
    EXPECT_FALSE(later.busy());
    key.down = false;
    key.released = false;
    later.tick();
    EXPECT_EQ(requests, 1);
    key.down = true;  // the next tap, press and release together
    key.released = true;
    later.tick();
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(directories.size(), 2U);
}

// The desktop answered with a refusal long after the key went up (a person at its dialog):
// the next press must ask again, not be taken for the failed press still held.
TEST_F(CaptureSwitchLaterScreenTest, ALateFailureLeavesTheNextPressWorking) {
    failing = {1};
    later.toggle();
    key.down = true;
    later.tick();
    key.down = false;
    later.tick();
    answered = true;
    EXPECT_THROW(later.tick(), FileCreateError);
    answered = false;
    key.down = true;  // pressed again, still held at the tick
    later.tick();
    EXPECT_EQ(requests, 2);
}

TEST_F(CaptureSwitchLaterScreenTest, APressWhileTheDesktopHoldsTheReadIsToldOncePerRead) {
    std::vector<CaptureSwitch::PressNotTaken> told;
    later.setUnanswered([&](CaptureSwitch::PressNotTaken why) { told.push_back(why); });
    later.toggle();
    key.down = true;
    later.tick();
    later.tick();  // still the first press
    EXPECT_TRUE(told.empty());
    key.released = true;  // two more taps
    later.tick();
    later.tick();
    EXPECT_EQ(told, std::vector<CaptureSwitch::PressNotTaken>{
                        CaptureSwitch::PressNotTaken::DesktopStillAnswering});
    EXPECT_EQ(requests, 1) << "the press is not queued";
    answered = true;
    key.down = false;
    key.released = false;
    later.tick();
    answered = false;
    key.down = true;
    key.released = true;
    later.tick();  // the next read
    later.tick();  // a tap while it is held
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(told.size(), 2U);
}

// GNOME's permission dialog takes the keyboard: the release of the press that asked goes to
// it, and the shortcut stays "held". An answer that took a person ends that hold; a desktop
// that answers at once keeps a held key capturing.
TEST_F(CaptureSwitchLaterScreenTest, AnAnswerFromAPersonEndsTheHold) {
    std::chrono::steady_clock::time_point now{};
    later.setSteadyClock([&] { return now; });
    later.toggle();
    key.down = true;
    later.tick();
    now += std::chrono::seconds(6);
    answered = true;
    later.tick();
    EXPECT_EQ(directories.size(), 1U);
    EXPECT_EQ(key.letGoes, 1);
    later.tick();
    EXPECT_EQ(directories.size(), 1U) << "no file a second from a dialog's answer";
    key.down = true;  // the next press
    later.tick();
    EXPECT_EQ(directories.size(), 2U);
}

TEST_F(CaptureSwitchLaterScreenTest, AQuickAnswerKeepsAHeldKeyCapturing) {
    std::chrono::steady_clock::time_point now{};
    later.setSteadyClock([&] { return now; });
    later.toggle();
    key.down = true;
    later.tick();
    now += std::chrono::milliseconds(200);
    answered = true;
    later.tick();
    later.tick();
    EXPECT_EQ(directories.size(), 2U);
    EXPECT_EQ(key.letGoes, 0);
}

// A quick Deny in the desktop's dialog: the release went to the dialog all the same.
TEST_F(CaptureSwitchLaterScreenTest, ARefusalFromAPersonLeavesTheNextPressFree) {
    failing = {1};
    std::chrono::steady_clock::time_point now{};
    later.setSteadyClock([&] { return now; });
    later.toggle();
    key.down = true;
    later.tick();
    now += std::chrono::milliseconds(300);
    answered = true;
    EXPECT_THROW(later.tick(), FileCreateError);
    EXPECT_FALSE(later.waitingForRelease());
    answered = false;
    key.down = true;  // pressed again; its release went nowhere either
    later.tick();
    EXPECT_EQ(requests, 2);
}

TEST_F(CaptureSwitchLaterScreenTest, SwitchingOffDropsTheOpenRead) {
    later.toggle();
    key.down = true;
    later.tick();
    later.toggle();
    EXPECT_FALSE(later.busy());
    EXPECT_EQ(releases, 1);
    answered = true;
    later.tick();
    EXPECT_TRUE(directories.empty());
}

TEST_F(CaptureSwitchTest, APressWhileTheErrorIsShownIsToldAndCapturesNothing) {
    std::vector<CaptureSwitch::PressNotTaken> told;
    sw.setUnanswered([&](CaptureSwitch::PressNotTaken why) { told.push_back(why); });
    sw.toggle();
    sw.setErrorShown(true);
    key.down = true;
    std::string outcome;
    outcome += tickOutcome();
    outcome += tickOutcome();  // held on: the same press
    key.down = false;
    outcome += tickOutcome();
    key.down = true;  // a tap
    key.released = true;
    outcome += tickOutcome();
    EXPECT_EQ(outcome, "....");
    EXPECT_EQ(told, std::vector<CaptureSwitch::PressNotTaken>(
                        2, CaptureSwitch::PressNotTaken::ErrorShown));
    sw.setErrorShown(false);
    EXPECT_EQ(tickOutcome(), 'C') << "the next press after OK captures";
}

// Print held on a desktop that repeats the key's press while it is held (GNOME's shortcut
// Activated every 30 ms), released during the pause after a capture.
TEST_F(CaptureSwitchTest, AKeyRepeatedAndReleasedDuringThePauseGivesNoMoreFiles) {
    test::FakeWakeUp wakeUp;
    PrintInput input(wakeUp);
    CaptureSwitch held(
        input, [this](const std::string& directory) { directories.push_back(directory); }, [] {},
        sleeper);
    held.toggle();
    int pauses = 0;
    sleeper.during = [&] {
        if (++pauses < 3) return;
        for (int repeat = 0; repeat < 10; ++repeat) input.press();
        input.release();
    };
    input.press();
    for (int tick = 0; tick < 6; ++tick) held.tick();
    EXPECT_EQ(directories.size(), 3U) << "no file once the key is up";
}

struct NeedCase {
    const char* name;
    KeySource source;
    bool on;
    std::string keys;  // ticks before asking
    std::set<int> failing;
    bool needed;
};

class CaptureSwitchNeedTest : public CaptureSwitchTest,
                              public testing::WithParamInterface<NeedCase> {};

TEST_P(CaptureSwitchNeedTest, TicksAreNeededOnlyWhileTheKeyMayBeDown) {
    const NeedCase& c = GetParam();
    failing = c.failing;
    key.mode = c.source;
    if (c.on) sw.toggle();
    for (const char k : c.keys) {
        key.down = k == '1';
        tickOutcome();
    }
    EXPECT_EQ(sw.ticksNeeded(), c.needed);
}

INSTANTIATE_TEST_SUITE_P(
    States, CaptureSwitchNeedTest,
    testing::Values(
        NeedCase{"Off", KeySource::Events, false, "", {}, false},
        NeedCase{"JustSwitchedOnTheFirstTickReadsTheKey", KeySource::Events, true, "", {}, true},
        NeedCase{"EventsKeyUp", KeySource::Events, true, "0", {}, false},
        NeedCase{"EventsKeyHeld", KeySource::Events, true, "1", {}, true},
        NeedCase{"EventsReleased", KeySource::Events, true, "10", {}, false},
        NeedCase{"EventsFailedAndStillHeldTheReleaseIsAnEvent",
                 KeySource::Events,
                 true,
                 "1",
                 {1},
                 false},
        NeedCase{"PollingKeyUp", KeySource::Polling, true, "0", {}, true},
        NeedCase{"PollingOff", KeySource::Polling, false, "", {}, false},
        NeedCase{"ConnectionLost", KeySource::Lost, true, "1", {}, false}),
    [](const testing::TestParamInfo<NeedCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
