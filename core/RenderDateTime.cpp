#include "core/RenderDateTime.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/ConvertError.h"
#include "core/Utf8CharacterLength.h"

namespace grablet {

namespace {

constexpr std::size_t kMaxOutput = 255;

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Case-insensitive (ASCII) test whether `form` starts at `pos` of `text`.
bool StartsWithForm(std::string_view text, std::size_t pos, std::string_view form) {
    if (text.size() - pos < form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (AsciiUpper(text[pos + i]) != form[i]) return false;
    }
    return true;
}

bool StartsAmPmForm(std::string_view text, std::size_t pos) {
    return StartsWithForm(text, pos, "A/P") || StartsWithForm(text, pos, "AMPM") ||
           StartsWithForm(text, pos, "AM/PM");
}

// A format is on the 12-hour clock when an AM/PM form occurs outside quotes.
bool IsTwelveHour(std::string_view format) {
    for (std::size_t pos = 0; pos < format.size(); ++pos) {
        const char c = format[pos];
        if (c == '"' || c == '\'') {
            const std::size_t close = format.find(c, pos + 1);
            if (close == std::string_view::npos) return false;
            pos = close;
        } else if (AsciiUpper(c) == 'A' && StartsAmPmForm(format, pos)) {
            return true;
        }
    }
    return false;
}

bool IsElementLetter(char upper) {
    switch (upper) {
        case 'C':
        case 'D':
        case 'H':
        case 'M':
        case 'N':
        case 'S':
        case 'T':
        case 'Y':
        case 'Z':
        case ' ':
            return true;
        default:
            return false;
    }
}

// The format fields that an element can render nested.
enum Field : unsigned { kShortDate, kLongDate, kShortTime, kLongTime, kFieldCount };

class Renderer {
public:
    Renderer(std::string_view top, const ClockReading& reading, const LocaleFormats& formats)
        : top_(top),
          fields_{formats.shortDateFormat, formats.longDateFormat, formats.shortTimeFormat,
                  formats.longTimeFormat},
          reading_(reading),
          formats_(formats) {}

    void renderTop() { renderOne(top_); }

    std::string take() { return std::move(out_); }

private:
    // Self-reference rule: a nested format whose text is already being rendered further up
    // (the outermost format included) yields nothing, so nesting is at most five deep.
    // What a nested format appends depends only on the formats in progress and on how much
    // room is left, so it is computed once per such state and then copied: otherwise formats
    // that each nest many others would take time exponential in the nesting depth.
    void renderField(Field field) {
        const std::string_view text = fields_[field];
        if (text == top_) return;
        for (unsigned f = 0; f < kFieldCount; ++f) {
            if ((activeMask_ & (1u << f)) != 0 && fields_[f] == text) return;
        }
        const std::size_t start = out_.size();
        const std::size_t key = (start * 16 + activeMask_) * kFieldCount + field;
        if (auto it = memo_.find(key); it != memo_.end()) {
            out_.append(it->second);
            return;
        }
        activeMask_ |= 1u << field;
        renderOne(text);
        activeMask_ &= ~(1u << field);
        memo_.emplace(key, out_.substr(start));
    }

    void append(std::string_view piece) {
        if (out_.size() + piece.size() <= kMaxOutput) out_.append(piece);
    }

    void appendNumber(unsigned value, int minDigits) {
        std::array<char, 16> digits{};
        auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        (void)ec;
        const auto length = static_cast<int>(end - digits.data());
        std::string piece(static_cast<std::size_t>(minDigits > length ? minDigits - length : 0),
                          '0');
        piece.append(digits.data(), end);
        append(piece);
    }

    template <std::size_t N>
    void appendName(const std::array<std::string, N>& names, unsigned oneBasedIndex) {
        // Out-of-range calendar fields name nothing rather than read past the table.
        if (oneBasedIndex >= 1 && oneBasedIndex <= N) append(names[oneBasedIndex - 1]);
    }

    void renderOne(std::string_view format) {
        const bool twelveHour = IsTwelveHour(format);
        char lastElement = ' ';
        std::size_t pos = 0;
        while (pos < format.size()) {
            const char raw = format[pos];
            const char upper = AsciiUpper(raw);
            if (IsElementLetter(upper)) {
                std::size_t end = pos + 1;
                while (end < format.size() && AsciiUpper(format[end]) == upper) ++end;
                renderElement(upper, end - pos, format.substr(pos, end - pos), lastElement,
                              twelveHour);
                lastElement = upper;
                pos = end;
            } else if (raw == '"' || raw == '\'') {
                const std::size_t close = format.find(raw, pos + 1);
                if (close == std::string_view::npos) {
                    append(format.substr(pos + 1));
                    pos = format.size();
                } else {
                    append(format.substr(pos + 1, close - pos - 1));
                    pos = close + 1;
                }
            } else if (raw == '/') {
                append(std::string_view(&formats_.dateSeparator, 1));
                ++pos;
            } else if (raw == ':') {
                append(std::string_view(&formats_.timeSeparator, 1));
                ++pos;
            } else if (upper == 'A') {
                const bool morning = reading_.hour < 12;
                if (StartsWithForm(format, pos, "AMPM")) {
                    append(morning ? formats_.amText : formats_.pmText);
                    pos += 4;
                } else if (StartsWithForm(format, pos, "AM/PM")) {
                    append(morning ? "am" : "pm");
                    pos += 5;
                } else if (StartsWithForm(format, pos, "A/P")) {
                    append(morning ? "a" : "p");
                    pos += 3;
                } else {
                    throw ConvertError("Illegal character in format string");
                }
            } else {
                const std::size_t length = Utf8CharacterLength(format, pos);
                if (length == 1) {
                    append(std::string_view(&upper, 1));
                } else {
                    append(format.substr(pos, length));
                }
                pos += length;
            }
        }
    }

    void renderElement(char element, std::size_t n, std::string_view run, char lastElement,
                       bool twelveHour) {
        const ClockReading& r = reading_;
        switch (element) {
            case ' ':
                append(run);
                break;
            case 'D':
                if (n <= 2) {
                    appendNumber(r.day, static_cast<int>(n));
                } else if (n == 3) {
                    appendName(formats_.shortDayNames, r.dayOfWeek);
                } else if (n == 4) {
                    appendName(formats_.longDayNames, r.dayOfWeek);
                } else if (n == 5) {
                    renderField(kShortDate);
                } else if (n == 6) {
                    renderField(kLongDate);
                }
                break;
            case 'M':
                if (lastElement == 'H') {
                    appendNumber(r.minute, n == 1 ? 1 : 2);
                } else if (n <= 2) {
                    appendNumber(r.month, static_cast<int>(n));
                } else if (n == 3) {
                    appendName(formats_.shortMonthNames, r.month);
                } else if (n == 4) {
                    appendName(formats_.longMonthNames, r.month);
                }
                break;
            case 'Y':
                if (n <= 2) {
                    appendNumber(r.year % 100u, 2);
                } else {
                    appendNumber(r.year, 4);
                }
                break;
            case 'H': {
                unsigned hour = r.hour;
                if (twelveHour) {
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                appendNumber(hour, n == 1 ? 1 : 2);
                break;
            }
            case 'N':
                appendNumber(r.minute, n == 1 ? 1 : 2);
                break;
            case 'S':
                appendNumber(r.second, n == 1 ? 1 : 2);
                break;
            case 'Z':
                appendNumber(r.millisecond, n == 1 ? 1 : 3);
                break;
            case 'T':
                renderField(n == 1 ? kShortTime : kLongTime);
                break;
            case 'C':
                renderField(kShortDate);
                if (r.hour != 0 || r.minute != 0 || r.second != 0) {
                    append(" ");
                    renderField(kLongTime);
                }
                break;
            default:
                break;
        }
    }

    std::string_view top_;
    std::array<std::string_view, kFieldCount> fields_;
    const ClockReading& reading_;
    const LocaleFormats& formats_;
    std::string out_;
    unsigned activeMask_ = 0;
    std::unordered_map<std::size_t, std::string> memo_;
};

}  // namespace

std::string RenderDateTime(std::string_view format, const ClockReading& reading,
                           const LocaleFormats& formats) {
    Renderer renderer(format, reading, formats);
    renderer.renderTop();
    return renderer.take();
}

}  // namespace grablet
