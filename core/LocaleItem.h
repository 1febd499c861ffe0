#pragma once

namespace grablet {

// The raw locale items that the date and time format settings are built from.
enum class LocaleItem {
    ShortDateFormat,  // picture in RenderDateTime's letters
    LongDateFormat,   // picture in RenderDateTime's letters
    DateSeparator,
    TimeSeparator,
    HourLeadingZero,  // decimal integer text; non-zero asks for two-digit hours
    AmText,
    PmText,
    ShortMonthName,  // index 0 = January .. 11 = December
    LongMonthName,
    ShortDayName,  // index 0 = Sunday .. 6 = Saturday
    LongDayName,
};

}  // namespace grablet
