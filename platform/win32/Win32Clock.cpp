#include "platform/win32/Win32Clock.h"

#include <windows.h>

namespace grablet {

ClockReading Win32Clock::now() const {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    ClockReading reading;
    reading.year = local.wYear;
    reading.month = local.wMonth;
    reading.day = local.wDay;
    // SYSTEMTIME counts 0 = Sunday; the reading counts 1 = Sunday.
    reading.dayOfWeek = static_cast<std::uint16_t>(local.wDayOfWeek + 1);
    reading.hour = local.wHour;
    reading.minute = local.wMinute;
    reading.second = local.wSecond;
    reading.millisecond = local.wMilliseconds;
    return reading;
}

}  // namespace grablet
