#include "platform/win32/Win32LocaleSource.h"

#include <windows.h>

#include <array>
#include <string_view>

#include "platform/win32/WideText.h"

namespace grablet {

namespace {

constexpr int kTextBuffer = 256;
// One digit and the terminating zero.
constexpr int kLeadingZeroBuffer = 2;

// Windows numbers the day names from Monday (1) to Sunday (7); `index` counts from Sunday.
LCTYPE DayName(LCTYPE monday, std::size_t index) {
    return index == 0 ? monday + 6 : monday + static_cast<LCTYPE>(index - 1);
}

std::optional<LCTYPE> Item(LocaleItem item, std::size_t index) {
    switch (item) {
        case LocaleItem::ShortDateFormat:
            return LOCALE_SSHORTDATE;
        case LocaleItem::LongDateFormat:
            return LOCALE_SLONGDATE;
        case LocaleItem::DateSeparator:
            return LOCALE_SDATE;
        case LocaleItem::TimeSeparator:
            return LOCALE_STIME;
        case LocaleItem::HourLeadingZero:
            return LOCALE_ITLZERO;
        case LocaleItem::AmText:
            return LOCALE_S1159;
        case LocaleItem::PmText:
            return LOCALE_S2359;
        case LocaleItem::ShortMonthName:
            if (index < 12) return LOCALE_SABBREVMONTHNAME1 + static_cast<LCTYPE>(index);
            break;
        case LocaleItem::LongMonthName:
            if (index < 12) return LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(index);
            break;
        case LocaleItem::ShortDayName:
            if (index < 7) return DayName(LOCALE_SABBREVDAYNAME1, index);
            break;
        case LocaleItem::LongDayName:
            if (index < 7) return DayName(LOCALE_SDAYNAME1, index);
            break;
    }
    return std::nullopt;
}

// The code page GetLocaleInfoA converts the locale's texts into.
UINT AnsiCodePage(LCID locale) {
    DWORD codePage = 0;
    if (GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPSTR>(&codePage), sizeof(codePage) / sizeof(char)) == 0 ||
        codePage == 0) {
        return CP_ACP;
    }
    return codePage;
}

}  // namespace

std::optional<std::string> Win32LocaleSource::read(LocaleItem item, std::size_t index) const {
    const std::optional<LCTYPE> type = Item(item, index);
    if (!type) return std::nullopt;
    const LCID locale = GetThreadLocale();
    std::array<char, kTextBuffer> buffer{};
    const int size = item == LocaleItem::HourLeadingZero ? kLeadingZeroBuffer : kTextBuffer;
    // The count includes the terminating zero; 0 means the item could not be read (or did
    // not fit).
    const int written = GetLocaleInfoA(locale, *type, buffer.data(), size);
    if (written <= 0) return std::nullopt;
    return CodePageToUtf8(std::string_view(buffer.data(), static_cast<std::size_t>(written - 1)),
                          AnsiCodePage(locale));
}

}  // namespace grablet
