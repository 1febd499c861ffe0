#include "core/LoadLocaleFormats.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/LocaleSource.h"

namespace grablet {

namespace {

constexpr std::size_t kMaxTextLength = 255;

// A text item too long for the 256-byte buffer it was made for is treated as unreadable.
void LoadText(const LocaleSource& source, LocaleItem item, std::size_t index, std::string& field) {
    std::optional<std::string> text = source.read(item, index);
    if (text && text->size() <= kMaxTextLength) field = std::move(*text);
}

// A separator must be exactly one byte; anything else (empty, multi-byte character, longer
// text) keeps the fallback.
void LoadSeparator(const LocaleSource& source, LocaleItem item, char& field) {
    std::optional<std::string> text = source.read(item);
    if (text && text->size() == 1) field = (*text)[0];
}

// Whole text as a decimal integer with optional sign; anything else, or a value outside
// 32 bits, counts as 0.
std::int32_t ParseDecimal(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (ec != std::errc{} || ptr != end || digits.empty()) return 0;
    return value;
}

}  // namespace

LocaleFormats LoadLocaleFormats(const LocaleSource& source) {
    LocaleFormats formats;
    LoadText(source, LocaleItem::ShortDateFormat, 0, formats.shortDateFormat);
    LoadText(source, LocaleItem::LongDateFormat, 0, formats.longDateFormat);
    LoadSeparator(source, LocaleItem::DateSeparator, formats.dateSeparator);
    LoadSeparator(source, LocaleItem::TimeSeparator, formats.timeSeparator);
    LoadText(source, LocaleItem::AmText, 0, formats.amText);
    LoadText(source, LocaleItem::PmText, 0, formats.pmText);
    for (std::size_t i = 0; i < formats.shortMonthNames.size(); ++i) {
        LoadText(source, LocaleItem::ShortMonthName, i, formats.shortMonthNames[i]);
        LoadText(source, LocaleItem::LongMonthName, i, formats.longMonthNames[i]);
    }
    for (std::size_t i = 0; i < formats.shortDayNames.size(); ++i) {
        LoadText(source, LocaleItem::ShortDayName, i, formats.shortDayNames[i]);
        LoadText(source, LocaleItem::LongDayName, i, formats.longDayNames[i]);
    }

    std::string hourLeadingZero = "0";
    LoadText(source, LocaleItem::HourLeadingZero, 0, hourLeadingZero);
    const std::string hourPart = ParseDecimal(hourLeadingZero) != 0 ? "hh" : "h";
    formats.shortTimeFormat = hourPart + ":nn";
    formats.longTimeFormat = hourPart + ":nn:ss";
    return formats;
}

}  // namespace grablet
