#pragma once

#include "core/Clock.h"

namespace grablet {

// The local time as Windows keeps it (GetLocalTime), to the millisecond.
class Win32Clock : public Clock {
public:
    [[nodiscard]] ClockReading now() const override;
};

}  // namespace grablet
