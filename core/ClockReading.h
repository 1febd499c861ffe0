#pragma once

#include <cstdint>

namespace grablet {

// One reading of the local clock. Field ranges follow the calendar: month 1..12,
// day 1..31, dayOfWeek 1 = Sunday .. 7 = Saturday, hour 0..23.
struct ClockReading {
    std::uint16_t year = 0;
    std::uint16_t month = 1;
    std::uint16_t day = 1;
    std::uint16_t dayOfWeek = 1;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;

    friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

}  // namespace grablet
