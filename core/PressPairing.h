#pragma once

#include <chrono>
#include <deque>

namespace grablet {

// One Print press can reach the program twice: the compositor says that it ran the key's
// binding, and the `grablet --capture` that binding started calls a few milliseconds later.
// The first word to come is the press (the compositor's is the early one, which is the point
// of listening to it); the other half of the pair is dropped. Either may come alone: a
// binding whose command fails still captures, and a call from a script or another key
// still does.
class PressPairing {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Starting a process takes milliseconds; on a machine that is swapping, seconds. A call
    // later than this after the binding counts as a press of its own.
    static constexpr std::chrono::seconds kCallAfterBinding{5};
    // The compositor speaks before the process it starts has begun, so its word comes later
    // only when both waited in the program's queue together. A lone call from a script must
    // not take the place of a real press that follows it.
    static constexpr std::chrono::milliseconds kBindingAfterCall{500};
    // A call counted at once captures, and the program pauses a second after the file: the
    // compositor's word, written a little late by a busy compositor, then waits unread. A
    // word first read after such a stretch may have come with the call, so it is measured
    // from the read before it, up to this long.
    static constexpr std::chrono::milliseconds kUnreadStretch{2500};

    // Each returns true when the word is a new press, false when it completes a pair.
    // `heardAfter`: the compositor's words were last read then, so this one came after it.
    [[nodiscard]] bool bindingRan(TimePoint now, TimePoint heardAfter);
    [[nodiscard]] bool bindingRan(TimePoint now) { return bindingRan(now, now); }
    [[nodiscard]] bool commandCame(TimePoint now);

private:
    static void forgetOlder(std::deque<TimePoint>& halves, TimePoint limit);
    static bool pairWith(std::deque<TimePoint>& others, std::deque<TimePoint>& own, TimePoint now);

    std::deque<TimePoint> unpairedBindings_;
    std::deque<TimePoint> unpairedCommands_;
};

}  // namespace grablet
