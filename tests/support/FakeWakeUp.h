#pragma once

#include "core/WakeUp.h"

namespace grablet::test {

// A wake-up that only remembers whether it rings.
class FakeWakeUp final : public WakeUp {
public:
    static constexpr int kFd = 7;

    void ring() override {
        ringing = true;
        ++rings;
    }
    void clear() override { ringing = false; }
    [[nodiscard]] int fd() const override { return kFd; }

    bool ringing = false;
    int rings = 0;
};

}  // namespace grablet::test
