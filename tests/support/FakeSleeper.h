#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "core/Sleeper.h"

namespace grablet::test {

// Records each pause instead of sleeping; `during` runs inside it, as the events that would
// arrive meanwhile.
class FakeSleeper final : public Sleeper {
public:
    void sleep(std::chrono::milliseconds duration) override {
        pauses.push_back(duration);
        if (during) during();
    }
    std::vector<std::chrono::milliseconds> pauses;
    std::function<void()> during;
};

}  // namespace grablet::test
