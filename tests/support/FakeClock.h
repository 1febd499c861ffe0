#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "support/EventLog.h"

namespace grablet::test {

// Wednesday 16 December 2026, 01:02:03.000: the moment the tests' file names are made of.
inline constexpr ClockReading kPinnedReading{2026, 12, 16, 4, 1, 2, 3, 0};

// A clock that hands out the given readings in turn and then keeps to the last one; with
// one reading it is pinned. Counts how often it was read.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::vector<ClockReading> readings = {kPinnedReading},
                       EventLog* log = nullptr)
        : readings_(std::move(readings)), log_(log) {}

    [[nodiscard]] ClockReading now() const override {
        Note(log_, "clock");
        const ClockReading reading = readings_[std::min(reads_, readings_.size() - 1)];
        ++reads_;
        return reading;
    }
    [[nodiscard]] std::size_t reads() const { return reads_; }

private:
    std::vector<ClockReading> readings_;
    EventLog* log_;
    mutable std::size_t reads_ = 0;
};

}  // namespace grablet::test
