#include "core/RebindBackOff.h"

namespace grablet {

std::chrono::milliseconds RebindBackOff::lost(TimePoint now) {
    if (rebound_ && now - *rebound_ >= kQuietSpell) inARow_ = 0;
    ++inARow_;
    std::chrono::milliseconds pause{0};
    if (inARow_ > kAtOnce) {
        pause = kFirstPause;
        for (int i = kAtOnce + 1; i < inARow_ && pause < kLongestPause; ++i) pause *= 2;
        if (pause > kLongestPause) pause = kLongestPause;
    }
    rebound_ = now + pause;
    return pause;
}

void RebindBackOff::worked() {
    inARow_ = 0;
    rebound_.reset();
}

}  // namespace grablet
