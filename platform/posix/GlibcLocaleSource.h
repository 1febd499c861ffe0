#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "core/LocaleSource.h"

namespace grablet {

// The locale items of the C library's LC_TIME category, as UTF-8 whatever the locale's own
// character set, so that names and literals join the UTF-8 directory path unchanged. An
// item that does not convert counts as unreadable. Everything is read once in the
// constructor; the object holds plain texts afterwards and needs no locale handle.
class GlibcLocaleSource : public LocaleSource {
public:
    // The user's LC_TIME as the environment selects it (LC_ALL, else LC_TIME, else LANG);
    // the "C" locale when that names a locale that is not installed.
    GlibcLocaleSource();
    // A named locale ("ru_RU.UTF-8"); throws std::system_error when it is not installed.
    explicit GlibcLocaleSource(const std::string& localeName);

    [[nodiscard]] std::optional<std::string> read(LocaleItem item,
                                                  std::size_t index = 0) const override;

private:
    using Text = std::optional<std::string>;

    void load(void* locale);

    Text shortDateFormat_;
    Text longDateFormat_;
    Text dateSeparator_;
    Text timeSeparator_;
    Text hourLeadingZero_;
    Text amText_;
    Text pmText_;
    std::array<Text, 12> shortMonthNames_;
    std::array<Text, 12> longMonthNames_;
    std::array<Text, 7> shortDayNames_;
    std::array<Text, 7> longDayNames_;
};

}  // namespace grablet
