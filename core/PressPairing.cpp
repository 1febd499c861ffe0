#include "core/PressPairing.h"

#include <algorithm>

namespace grablet {

bool PressPairing::bindingRan(TimePoint now, TimePoint heardAfter) {
    // The earliest the word can have come: just after the last read, within the stretch.
    const TimePoint came = std::max(std::min(heardAfter, now), now - kUnreadStretch);
    forgetOlder(unpairedCommands_, came - kBindingAfterCall);
    forgetOlder(unpairedBindings_, now - kCallAfterBinding);
    return pairWith(unpairedCommands_, unpairedBindings_, now);
}

bool PressPairing::commandCame(TimePoint now) {
    forgetOlder(unpairedBindings_, now - kCallAfterBinding);
    forgetOlder(unpairedCommands_, now - kBindingAfterCall);
    return pairWith(unpairedBindings_, unpairedCommands_, now);
}

void PressPairing::forgetOlder(std::deque<TimePoint>& halves, TimePoint limit) {
    while (!halves.empty() && halves.front() < limit) halves.pop_front();
}

bool PressPairing::pairWith(std::deque<TimePoint>& others, std::deque<TimePoint>& own,
                            TimePoint now) {
    if (!others.empty()) {
        others.pop_front();
        return false;
    }
    own.push_back(now);
    return true;
}

}  // namespace grablet
