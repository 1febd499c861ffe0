#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace grablet {

// Translates a strftime-style format (as the C library's locale data holds it) into a
// picture in RenderDateTime's letters, and reads the separators and the hour padding that
// the format implies. Pure text work, so that it can be tested and fuzzed without a locale.
//
// Literal text becomes quoted runs, except a space (an element of its own that copies
// itself) and ASCII punctuation. "/" and ":" among them stay bare on purpose: they render
// as the locale's date and time separators, and a "/" then leaves the file name like any
// other "/"; the rest renders as itself. Conversions that
// the picture language cannot express (week numbers, time zones, ...) render nothing.
class StrftimePicture {
public:
    // Formats that %x, %X, %c and %r stand for in the same locale. An empty one leaves the
    // conversion out (%r falls back to the POSIX "%I:%M:%S %p").
    struct Expansions {
        std::string_view dateFormat;
        std::string_view timeFormat;
        std::string_view dateTimeFormat;
        std::string_view ampmTimeFormat;
    };

    explicit StrftimePicture(std::string_view format, const Expansions& expansions = {});

    [[nodiscard]] const std::string& picture() const { return picture_; }
    // The first character of the text between the first two day/month/year fields.
    [[nodiscard]] const std::optional<std::string>& dateSeparator() const { return dateSeparator_; }
    // The text between the first hour field and a minute field right after it.
    [[nodiscard]] const std::optional<std::string>& timeSeparator() const { return timeSeparator_; }
    // "1" when the first hour field is zero-padded, "0" when it is not.
    [[nodiscard]] const std::optional<std::string>& hourLeadingZero() const {
        return hourLeadingZero_;
    }

private:
    std::string picture_;
    std::optional<std::string> dateSeparator_;
    std::optional<std::string> timeSeparator_;
    std::optional<std::string> hourLeadingZero_;
};

}  // namespace grablet
