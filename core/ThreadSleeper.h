#pragma once

#include <chrono>
#include <thread>

#include "core/Sleeper.h"

namespace grablet {

// The real pause: the caller's thread (the GUI thread) blocks outright.
class ThreadSleeper final : public Sleeper {
public:
    void sleep(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace grablet
