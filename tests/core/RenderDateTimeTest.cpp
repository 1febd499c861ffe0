#include <gtest/gtest.h>

#include <string>

#include "core/ConvertError.h"
#include "core/RenderDateTime.h"

namespace grablet {
namespace {

// Saturday 7 March 2026, 21:05:04.250.
ClockReading Saturday(std::uint16_t hour = 21, std::uint16_t minute = 5, std::uint16_t second = 4,
                      std::uint16_t millisecond = 250) {
    return ClockReading{2026, 3, 7, 7, hour, minute, second, millisecond};
}

struct Case {
    std::string format;
    std::string expected;
    ClockReading reading = Saturday();
    LocaleFormats formats = {};
};

LocaleFormats WithShortDate(std::string shortDate, std::string longDate = "mmmm d, yyyy") {
    LocaleFormats f;
    f.shortDateFormat = std::move(shortDate);
    f.longDateFormat = std::move(longDate);
    return f;
}

LocaleFormats WithTimes(std::string shortTime, std::string longTime) {
    LocaleFormats f;
    f.shortTimeFormat = std::move(shortTime);
    f.longTimeFormat = std::move(longTime);
    return f;
}

LocaleFormats WithSeparators(char date, char time) {
    LocaleFormats f;
    f.dateSeparator = date;
    f.timeSeparator = time;
    return f;
}

class RenderDateTimeTest : public testing::TestWithParam<Case> {};

TEST_P(RenderDateTimeTest, Renders) {
    const Case& c = GetParam();
    EXPECT_EQ(RenderDateTime(c.format, c.reading, c.formats), c.expected) << c.format;
}

const std::string k250(250, 'x');

INSTANTIATE_TEST_SUITE_P(
    Table, RenderDateTimeTest,
    testing::Values(
        // Day, including the nested date formats and the empty run of seven.
        Case{"d", "7"}, Case{"dd", "07"}, Case{"dD", "07"}, Case{"ddd", "Sat"},
        Case{"dddd", "Saturday"}, Case{"ddddd", "3/7/26"}, Case{"dddddd", "March 7, 2026"},
        Case{"ddddddd", ""}, Case{"dddd", "Sunday", ClockReading{2026, 3, 8, 1, 0, 0, 0, 0}},
        // Month; five or more gives nothing.
        Case{"m", "3"}, Case{"mm", "03"}, Case{"MMM", "Mar"}, Case{"mmmm", "March"},
        Case{"mmmmm", ""}, Case{"dd-MMM-yy", "07-Mar-26"}, Case{"dd.MM.yyyy", "07.03.2026"},
        Case{"M/d/yyyy", "3/7/2026"},
        // M right after H is the minute; any element in between (the space too) makes it
        // the month again; separators, quotes and copied characters do not.
        Case{"h:m", "21:5"}, Case{"h:mm", "21:05"}, Case{"h:mmmm", "21:05"}, Case{"h mm", "21 03"},
        Case{"hmm", "2105"}, Case{"h'x'mm", "21x05"}, Case{"h.mm", "21.05"},
        Case{"h:s:mm", "21:4:03"}, Case{"tm", "21:053"},
        // A nested format starts with its own last element (the space).
        Case{"hddddd", "2103", Saturday(), WithShortDate("mm")},
        // Year.
        Case{"y", "26"}, Case{"yy", "26"}, Case{"yyy", "2026"}, Case{"yyyyy", "2026"},
        Case{"yy yyyy", "05 0005", ClockReading{5, 3, 7, 7, 0, 0, 0, 0}},
        // Hour, minute, second, millisecond.
        Case{"h", "21"}, Case{"h", "9", Saturday(9)}, Case{"hh", "09", Saturday(9)},
        Case{"n:nn", "5:05"}, Case{"s:ss", "4:04"}, Case{"z", "250"},
        Case{"z zz zzz", "5 005 005", Saturday(21, 5, 4, 5)},
        // Times and the combined C.
        Case{"t", "21:05"}, Case{"tt", "21:05:04"}, Case{"TTT", "21:05:04"},
        Case{"c", "3/7/26 21:05:04"}, Case{"c", "3/7/26", Saturday(0, 0, 0, 999)},
        Case{"c", "3/7/26 0:00:01", Saturday(0, 0, 1)},
        // 12-hour forms; the hour goes to 1..12.
        Case{"h AMPM", "9 PM"}, Case{"hh:nn am/pm", "09:05 pm"}, Case{"h a/p", "9 p"},
        Case{"h AmPm", "9 PM"}, Case{"h A/p", "9 p"}, Case{"h AMPM", "12 AM", Saturday(0)},
        Case{"h AMPM", "12 PM", Saturday(12)}, Case{"h am/pm", "11 am", Saturday(11)},
        Case{"h AMPM", "9 nachm.", Saturday(),
             [] {
                 LocaleFormats f;
                 f.pmText = "nachm.";
                 return f;
             }()},
        // A quoted form is not one: the hour stays on the 24-hour clock.
        Case{"h \"AMPM\"", "21 AMPM"}, Case{"h 'am/pm'", "21 am/pm"}, Case{"h \"AMPM", "21 AMPM"},
        // Nested formats have their own 12-hour scan.
        Case{"h tt", "21 9:05:04 PM", Saturday(), WithTimes("h:nn", "h:nn:ss AMPM")},
        Case{"AMPM tt", "PM 21:05:04"},
        // Quoted runs, both kinds, the other kind inside, unterminated.
        Case{"\"dd/mm\"", "dd/mm"}, Case{"'a\"b'", "a\"b"}, Case{"\"a'b\"", "a'b"},
        Case{"dd\"abc", "07abc"}, Case{"dd'x", "07x"}, Case{"''dd", "07"},
        // Separators come from the formats.
        Case{"d/m:n", "7-3.5", Saturday(), WithSeparators('-', '.')},
        // Copied characters: ASCII lower case goes up, everything else unchanged.
        Case{"g", "G"}, Case{"x!q", "X!Q"}, Case{"d  m", "7  3"},
        Case{"yyyy年mm月dd日", "2026年03月07日"}, Case{"é", "é"},
        Case{"mmmm", "марта", Saturday(),
             [] {
                 LocaleFormats f;
                 f.longMonthNames[2] = "марта";
                 return f;
             }()},
        // Self-reference ends: a nested format already being rendered yields nothing.
        Case{"ddddd", "07 ", Saturday(), WithShortDate("dd ddddd")},
        Case{"ddddd", "7 ", Saturday(), WithShortDate("d dddddd", "ddddd")},
        Case{"c", "7  21:05:04 21:05:04", Saturday(), WithShortDate("d c")},
        Case{"dddddd", "", Saturday(), WithShortDate("dddddd", "ddddd")},
        // The 255-byte limit: a piece that does not fit is dropped whole, later ones that
        // fit are still written.
        Case{"'" + k250 + "'dddd dd", k250 + " 07"},
        Case{std::string(254, 'x') + "mmmmd", std::string(254, 'X') + "7"},
        Case{"'" + std::string(255, 'x') + "'d", std::string(255, 'x')},
        Case{"'" + std::string(256, 'x') + "'dd", "07"}, Case{"'" + k250 + "'ddddd", k250 + "3/7/"},
        Case{"'" + std::string(253, 'x') + "'éd", std::string(253, 'x') + "é"}));

TEST(RenderDateTimeErrorTest, AnAThatStartsNoFormIsIllegal) {
    for (const char* format : {"a", "dd a", "Ax", "h AM", "A/", "h AMP/M"}) {
        try {
            RenderDateTime(format, Saturday(), LocaleFormats{});
            ADD_FAILURE() << format;
        } catch (const ConvertError& e) {
            EXPECT_STREQ(e.what(), "Illegal character in format string") << format;
        }
    }
}

TEST(RenderDateTimeErrorTest, NestedIllegalCharacterReachesCaller) {
    EXPECT_THROW(RenderDateTime("ddddd", Saturday(), WithShortDate("dd a")), ConvertError);
    EXPECT_EQ(RenderDateTime("'a'", Saturday(), LocaleFormats{}), "a");
}

TEST(RenderDateTimeNestingTest, FormatsNestingEachOtherManyTimesFillTheLimit) {
    auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    LocaleFormats f;
    f.shortDateFormat = "dddddd";
    f.longDateFormat = repeat("t''", 127);
    f.shortTimeFormat = repeat("tt''", 63);
    f.longTimeFormat = "'x'ddddd";
    EXPECT_EQ(RenderDateTime(repeat("dddddd''", 2000), Saturday(), f), std::string(255, 'x'));
}

}  // namespace
}  // namespace grablet
