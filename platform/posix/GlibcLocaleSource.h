#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "core/LocaleSource.h"

namespace grablet {

// The locale items of the C library's LC_TIME category. Everything is read once in the
// constructor; the object holds plain texts afterwards and needs no locale handle.
class GlibcLocaleSource : public LocaleSource {
public:
    // The user's LC_TIME as the environment selects it (LC_ALL, LC_TIME, LANG); the "C"
    // locale when the environment names a locale that is not installed.
    GlibcLocaleSource();
    // A named locale ("ru_RU.UTF-8"); throws std::system_error when it is not installed.
    explicit GlibcLocaleSource(const std::string& localeName);

    [[nodiscard]] std::optional<std::string> read(LocaleItem item,
                                                  std::size_t index = 0) const override;

private:
    void load(void* locale);

    std::optional<std::string> shortDateFormat_;
    std::optional<std::string> longDateFormat_;
    std::optional<std::string> dateSeparator_;
    std::optional<std::string> timeSeparator_;
    std::optional<std::string> hourLeadingZero_;
    std::string amText_;
    std::string pmText_;
    std::array<std::string, 12> shortMonthNames_;
    std::array<std::string, 12> longMonthNames_;
    std::array<std::string, 7> shortDayNames_;
    std::array<std::string, 7> longDayNames_;
};

}  // namespace grablet
