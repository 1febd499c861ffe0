#pragma once

#include <cstdint>
#include <vector>

#include "core/ScreenReadError.h"
#include "core/ScreenSource.h"
#include "support/EventLog.h"

namespace grablet::test {

// A 16 x 8 BGRX screen with a blue-green ramp; `fail` makes the next grabs throw as an
// unreadable screen does.
class FakeScreen : public ScreenSource {
public:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 8;

    explicit FakeScreen(EventLog* log = nullptr) : log_(log) {
        for (int i = 0; i < kWidth * kHeight; ++i) {
            pixels_.insert(pixels_.end(), {static_cast<std::uint8_t>(i), 50, 200, 0});
        }
    }
    FrameView grab() override {
        Note(log_, "grab");
        if (fail) throw ScreenReadError("the fake screen failed");
        ++grabs;
        return {pixels_.data(), kWidth, kHeight, kWidth * 4};
    }
    void release() override {
        Note(log_, "release");
        ++releases;
    }

    bool fail = false;
    int grabs = 0;
    int releases = 0;

private:
    EventLog* log_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace grablet::test
