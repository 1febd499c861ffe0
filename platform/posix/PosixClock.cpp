#include "platform/posix/PosixClock.h"

#include <cerrno>
#include <ctime>
#include <system_error>

namespace grablet {

PosixClock::PosixClock() {
    // localtime_r is not required to look at TZ; read it once here.
    tzset();
}

ClockReading PosixClock::now() const {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) {
        throw std::system_error(errno, std::generic_category(), "clock_gettime");
    }
    std::tm local{};
    if (localtime_r(&ts.tv_sec, &local) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "localtime_r");
    }
    ClockReading reading;
    reading.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    reading.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    reading.day = static_cast<std::uint16_t>(local.tm_mday);
    reading.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday + 1);
    reading.hour = static_cast<std::uint16_t>(local.tm_hour);
    reading.minute = static_cast<std::uint16_t>(local.tm_min);
    reading.second = static_cast<std::uint16_t>(local.tm_sec);
    reading.millisecond = static_cast<std::uint16_t>(ts.tv_nsec / 1'000'000);
    return reading;
}

}  // namespace grablet
