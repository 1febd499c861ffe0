#pragma once

#include "core/Clock.h"

namespace grablet {

// The system's real-time clock in the local time zone, to the millisecond.
class PosixClock : public Clock {
public:
    PosixClock();
    [[nodiscard]] ClockReading now() const override;
};

}  // namespace grablet
