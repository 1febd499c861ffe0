#pragma once

#include <array>
#include <string>

namespace grablet {

// Date and time format settings, read once at start-up and only read afterwards.
// Texts are byte strings as the locale delivers them (UTF-8 on this system), at most 255
// bytes each. Pictures use the element letters of RenderDateTime.
struct LocaleFormats {
    std::string shortDateFormat = "m/d/yy";
    std::string longDateFormat = "mmmm d, yyyy";
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortTimeFormat = "h:nn";
    std::string longTimeFormat = "h:nn:ss";
    std::string amText = "AM";
    std::string pmText = "PM";
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    // Index 0 = Sunday .. 6 = Saturday (day of week 1..7 minus one).
    std::array<std::string, 7> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};

    friend bool operator==(const LocaleFormats&, const LocaleFormats&) = default;
};

}  // namespace grablet
