#include "core/PressPairing.h"

namespace grablet {

bool PressPairing::bindingRan(TimePoint now) {
    forgetOlder(unpairedCommands_, now - kBindingAfterCall);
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
