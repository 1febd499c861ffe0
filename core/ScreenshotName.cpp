#include "core/ScreenshotName.h"

#include <algorithm>
#include <string>

#include "core/ClockReading.h"
#include "core/RenderDateTime.h"

namespace grablet {

namespace {

std::string WithoutEvery(std::string text, char removed) {
    text.erase(std::remove(text.begin(), text.end(), removed), text.end());
    return text;
}

}  // namespace

std::string ScreenshotName(const Clock& clock, const LocaleFormats& formats) {
    // One reading serves both texts: two readings could straddle midnight and pair the
    // earlier date with the later day's time.
    const ClockReading reading = clock.now();
    ClockReading dateReading = reading;
    dateReading.hour = 0;
    dateReading.minute = 0;
    dateReading.second = 0;
    dateReading.millisecond = 0;

    const std::string date =
        WithoutEvery(RenderDateTime(formats.shortDateFormat, dateReading, formats), '/');
    const std::string time =
        WithoutEvery(RenderDateTime(formats.longTimeFormat, reading, formats), ':');
    return date + "-" + time;
}

}  // namespace grablet
