#pragma once

#include <chrono>

namespace grablet {

// Blocks the calling thread; injected so that the one-second pause after a capture can be
// observed without waiting for it.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

}  // namespace grablet
