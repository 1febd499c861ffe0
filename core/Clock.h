#pragma once

#include "core/ClockReading.h"

namespace grablet {

// The local wall clock. Injected so that names can be tested against pinned readings.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual ClockReading now() const = 0;
};

}  // namespace grablet
