#include "core/StrftimePicture.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Utf8CharacterLength.h"

namespace grablet {

namespace {

// Composite conversions may name each other (%c holding %r, %r holding %T); real locales
// nest two or three deep. The depth bound keeps a format that names itself from expanding
// without end, and the work bound keeps one that names itself many times from growing
// geometrically; no usable picture is anywhere near that long.
constexpr int kMaxExpansionDepth = 3;
constexpr std::size_t kMaxStepsTotal = 4096;

struct Token {
    bool conversion = false;
    char specifier = 0;
    char flag = 0;  // '-', '_' or '0' when given
    std::string literal;
};

bool IsDateField(const Token& t) {
    if (!t.conversion) return false;
    switch (t.specifier) {
        case 'd':
        case 'e':
        case 'm':
        case 'y':
        case 'Y':
        case 'b':
        case 'B':
            return true;
        default:
            return false;
    }
}

bool IsHourField(const Token& t) {
    return t.conversion &&
           (t.specifier == 'H' || t.specifier == 'I' || t.specifier == 'k' || t.specifier == 'l');
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Tokenizer {
public:
    explicit Tokenizer(const StrftimePicture::Expansions& expansions) : expansions_(expansions) {}

    void run(std::string_view format, int depth) {
        std::size_t pos = 0;
        while (pos < format.size() && steps_ < kMaxStepsTotal) {
            ++steps_;
            if (format[pos] != '%') {
                literal(format.substr(pos, 1));
                ++pos;
                continue;
            }
            std::size_t p = pos + 1;
            char flag = 0;
            while (p < format.size() && (format[p] == '-' || format[p] == '_' || format[p] == '0' ||
                                         format[p] == '^' || format[p] == '#')) {
                if (format[p] != '^' && format[p] != '#') flag = format[p];
                ++p;
            }
            while (p < format.size() && IsDigit(format[p])) ++p;
            while (p < format.size() && (format[p] == 'E' || format[p] == 'O')) ++p;
            if (p >= format.size()) {
                // A conversion cut off by the end of the format is kept as text.
                literal(format.substr(pos));
                return;
            }
            const char specifier = format[p];
            pos = p + 1;
            switch (specifier) {
                case '%':
                    literal("%");
                    break;
                case 'n':
                    literal("\n");
                    break;
                case 't':
                    literal("\t");
                    break;
                case 'D':
                    expand("%m/%d/%y", depth);
                    break;
                case 'F':
                    expand("%Y-%m-%d", depth);
                    break;
                case 'R':
                    expand("%H:%M", depth);
                    break;
                case 'T':
                    expand("%H:%M:%S", depth);
                    break;
                case 'r':
                    expand(expansions_.ampmTimeFormat.empty() ? "%I:%M:%S %p"
                                                              : expansions_.ampmTimeFormat,
                           depth);
                    break;
                case 'x':
                    expand(expansions_.dateFormat, depth);
                    break;
                case 'X':
                    expand(expansions_.timeFormat, depth);
                    break;
                case 'c':
                    expand(expansions_.dateTimeFormat, depth);
                    break;
                case 'h':
                    tokens_.push_back(Token{true, 'b', flag, {}});
                    break;
                default:
                    tokens_.push_back(Token{true, specifier, flag, {}});
                    break;
            }
        }
    }

    std::vector<Token>& tokens() { return tokens_; }

private:
    void literal(std::string_view text) {
        if (tokens_.empty() || tokens_.back().conversion) tokens_.push_back(Token{});
        tokens_.back().literal.append(text);
    }

    void expand(std::string_view format, int depth) {
        if (depth < kMaxExpansionDepth) run(format, depth + 1);
    }

    const StrftimePicture::Expansions& expansions_;
    std::vector<Token> tokens_;
    std::size_t steps_ = 0;
};

// Writes picture text so that it renders back to what the strftime format means: runs of
// the same letter are kept apart, and a month never follows an hour directly (it would be
// read as the minute).
class PictureWriter {
public:
    void element(char letter, std::size_t n) {
        flushQuoted();
        if (letter != ' ' && !out_.empty() && (out_.back() | 0x20) == letter) out_ += "\"\"";
        out_.append(n, letter);
        lastElement_ = letter;
    }

    void month(std::size_t n) {
        // A run of seven "d" renders nothing but makes the day the last element.
        if (lastElement_ == 'h') element('d', 7);
        element('m', n);
    }

    void ampm() {
        flushQuoted();
        out_ += "AMPM";
    }

    void literal(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            const char c = text[pos];
            const std::size_t length = Utf8CharacterLength(text, pos);
            if (c == ' ') {
                element(' ', 1);
            } else if (c == '"') {
                flushQuoted();
                out_ += "'\"'";
            } else if (c == '\'') {
                flushQuoted();
                out_ += "\"'\"";
            } else if (c > ' ' && c < 0x7F && !IsAsciiLetter(c)) {
                flushQuoted();
                out_ += c;
            } else {
                quoted_.append(text.substr(pos, length));
            }
            pos += length;
        }
    }

    std::string finish() {
        flushQuoted();
        return std::move(out_);
    }

private:
    void flushQuoted() {
        if (quoted_.empty()) return;
        out_ += '"';
        out_ += quoted_;
        out_ += '"';
        quoted_.clear();
    }

    std::string out_;
    std::string quoted_;
    char lastElement_ = ' ';
};

bool Unpadded(const Token& t) { return t.flag == '-' || t.flag == '_'; }

void Write(const Token& t, PictureWriter& writer) {
    if (!t.conversion) {
        writer.literal(t.literal);
        return;
    }
    const std::size_t padded = Unpadded(t) ? 1 : 2;
    switch (t.specifier) {
        case 'd':
            writer.element('d', padded);
            break;
        case 'e':
            writer.element('d', t.flag == '0' ? 2 : 1);
            break;
        case 'm':
            writer.month(padded);
            break;
        case 'y':
            writer.element('y', 2);
            break;
        case 'Y':
            writer.element('y', 4);
            break;
        case 'b':
            writer.month(3);
            break;
        case 'B':
            writer.month(4);
            break;
        case 'a':
            writer.element('d', 3);
            break;
        case 'A':
            writer.element('d', 4);
            break;
        case 'H':
        case 'I':
            writer.element('h', padded);
            break;
        case 'k':
        case 'l':
            writer.element('h', t.flag == '0' ? 2 : 1);
            break;
        case 'M':
            writer.element('n', padded);
            break;
        case 'S':
            writer.element('s', padded);
            break;
        case 'p':
        case 'P':
            writer.ampm();
            break;
        default:
            break;
    }
}

std::string FirstCharacter(std::string_view text) {
    return std::string(text.substr(0, Utf8CharacterLength(text, 0)));
}

}  // namespace

StrftimePicture::StrftimePicture(std::string_view format, const Expansions& expansions) {
    Tokenizer tokenizer(expansions);
    tokenizer.run(format, 0);
    const std::vector<Token>& tokens = tokenizer.tokens();

    PictureWriter writer;
    for (const Token& t : tokens) Write(t, writer);
    picture_ = writer.finish();

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!IsDateField(tokens[i])) continue;
        if (i + 2 < tokens.size() && !tokens[i + 1].conversion && IsDateField(tokens[i + 2])) {
            dateSeparator_ = FirstCharacter(tokens[i + 1].literal);
        }
        break;
    }

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& hour = tokens[i];
        if (!IsHourField(hour)) continue;
        const bool zeroPadded =
            (hour.specifier == 'H' || hour.specifier == 'I') ? !Unpadded(hour) : hour.flag == '0';
        hourLeadingZero_ = std::string(1, zeroPadded ? '1' : '0');
        const auto isMinute = [&](std::size_t j) {
            return j < tokens.size() && tokens[j].conversion && tokens[j].specifier == 'M';
        };
        if (isMinute(i + 1)) {
            timeSeparator_ = std::string();
        } else if (i + 1 < tokens.size() && !tokens[i + 1].conversion && isMinute(i + 2)) {
            timeSeparator_ = tokens[i + 1].literal;
        }
        break;
    }
}

}  // namespace grablet
