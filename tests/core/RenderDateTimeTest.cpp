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
    const char* name;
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
        Case{"Day", "d", "7"}, Case{"DayTwoDigits", "dd", "07"},
        Case{"DayLettersInEitherCase", "dD", "07"}, Case{"ShortDayName", "ddd", "Sat"},
        Case{"LongDayName", "dddd", "Saturday"}, Case{"FiveDsAreTheShortDate", "ddddd", "3/7/26"},
        Case{"SixDsAreTheLongDate", "dddddd", "March 7, 2026"},
        Case{"SevenDsGiveNothing", "ddddddd", ""},
        Case{"LongDayNameOnSunday", "dddd", "Sunday", ClockReading{2026, 3, 8, 1, 0, 0, 0, 0}},
        // Month; five or more gives nothing.
        Case{"Month", "m", "3"}, Case{"MonthTwoDigits", "mm", "03"},
        Case{"ShortMonthName", "MMM", "Mar"}, Case{"LongMonthName", "mmmm", "March"},
        Case{"FiveMsGiveNothing", "mmmmm", ""},
        Case{"DayShortMonthYearWithDashes", "dd-MMM-yy", "07-Mar-26"},
        Case{"DayMonthYearWithDots", "dd.MM.yyyy", "07.03.2026"},
        Case{"MonthDayYearWithSlashes", "M/d/yyyy", "3/7/2026"},
        // M right after H is the minute; any element in between (the space too) makes it
        // the month again; separators, quotes and copied characters do not.
        Case{"MinuteAfterHourAndTimeSeparator", "h:m", "21:5"},
        Case{"MinuteTwoDigitsAfterHourAndTimeSeparator", "h:mm", "21:05"},
        Case{"FourMsAfterHourAreTheMinute", "h:mmmm", "21:05"},
        Case{"SpaceAfterHourMakesItTheMonth", "h mm", "21 03"},
        Case{"MinuteRightAfterHour", "hmm", "2105"},
        Case{"MinuteAfterHourAndQuotedText", "h'x'mm", "21x05"},
        Case{"MinuteAfterHourAndCopiedDot", "h.mm", "21.05"},
        Case{"SecondAfterHourMakesItTheMonth", "h:s:mm", "21:4:03"},
        Case{"ShortTimeEndsInAMinuteSoItIsTheMonth", "tm", "21:053"},
        // A nested format starts with its own last element (the space).
        Case{"NestedDateDoesNotSeeTheOuterHour", "hddddd", "2103", Saturday(), WithShortDate("mm")},
        // Year.
        Case{"OneYIsTheTwoDigitYear", "y", "26"}, Case{"TwoYsAreTheTwoDigitYear", "yy", "26"},
        Case{"ThreeYsAreTheFourDigitYear", "yyy", "2026"},
        Case{"FiveYsAreTheFourDigitYear", "yyyyy", "2026"},
        Case{"EarlyYearIsZeroPadded", "yy yyyy", "05 0005", ClockReading{5, 3, 7, 7, 0, 0, 0, 0}},
        // Hour, minute, second, millisecond.
        Case{"Hour", "h", "21"}, Case{"MorningHour", "h", "9", Saturday(9)},
        Case{"MorningHourTwoDigits", "hh", "09", Saturday(9)},
        Case{"MinuteAsNWithAndWithoutZero", "n:nn", "5:05"},
        Case{"SecondWithAndWithoutZero", "s:ss", "4:04"}, Case{"Millisecond", "z", "250"},
        Case{"MillisecondThreeDigitsFromTwoZs", "z zz zzz", "5 005 005", Saturday(21, 5, 4, 5)},
        // Times and the combined C.
        Case{"ShortTime", "t", "21:05"}, Case{"LongTime", "tt", "21:05:04"},
        Case{"ThreeTsAreTheLongTime", "TTT", "21:05:04"},
        Case{"DateAndTime", "c", "3/7/26 21:05:04"},
        Case{"DateAndTimeAtMidnightIsTheDateAlone", "c", "3/7/26", Saturday(0, 0, 0, 999)},
        Case{"DateAndTimeOneSecondAfterMidnight", "c", "3/7/26 0:00:01", Saturday(0, 0, 1)},
        // 12-hour forms; the hour goes to 1..12.
        Case{"AmpmUpperCase", "h AMPM", "9 PM"},
        Case{"AmSlashPmLowerCase", "hh:nn am/pm", "09:05 pm"},
        Case{"ASlashPLowerCase", "h a/p", "9 p"}, Case{"AmpmMixedCase", "h AmPm", "9 PM"},
        Case{"ASlashPMixedCase", "h A/p", "9 p"},
        Case{"MidnightIsTwelveAm", "h AMPM", "12 AM", Saturday(0)},
        Case{"NoonIsTwelvePm", "h AMPM", "12 PM", Saturday(12)},
        Case{"ElevenInTheMorningIsAm", "h am/pm", "11 am", Saturday(11)},
        Case{"AmpmTakesThePmTextOfTheLocale", "h AMPM", "9 nachm.", Saturday(),
             [] {
                 LocaleFormats f;
                 f.pmText = "nachm.";
                 return f;
             }()},
        // A quoted form is not one: the hour stays on the 24-hour clock.
        Case{"DoubleQuotedAmpmIsText", "h \"AMPM\"", "21 AMPM"},
        Case{"SingleQuotedAmSlashPmIsText", "h 'am/pm'", "21 am/pm"},
        Case{"UnterminatedQuotedAmpmIsText", "h \"AMPM", "21 AMPM"},
        // Nested formats have their own 12-hour scan.
        Case{"NestedLongTimeHasItsOwnTwelveHourScan", "h tt", "21 9:05:04 PM", Saturday(),
             WithTimes("h:nn", "h:nn:ss AMPM")},
        Case{"OuterAmpmLeavesTheNestedTimeAlone", "AMPM tt", "PM 21:05:04"},
        // Quoted runs, both kinds, the other kind inside, unterminated.
        Case{"DoubleQuotedText", "\"dd/mm\"", "dd/mm"},
        Case{"DoubleQuoteInsideSingleQuotes", "'a\"b'", "a\"b"},
        Case{"SingleQuoteInsideDoubleQuotes", "\"a'b\"", "a'b"},
        Case{"UnterminatedDoubleQuote", "dd\"abc", "07abc"},
        Case{"UnterminatedSingleQuote", "dd'x", "07x"}, Case{"EmptyQuotes", "''dd", "07"},
        // Separators come from the formats.
        Case{"SeparatorsComeFromTheFormats", "d/m:n", "7-3.5", Saturday(),
             WithSeparators('-', '.')},
        // Copied characters: ASCII lower case goes up, everything else unchanged.
        Case{"LowerCaseLetterGoesUp", "g", "G"},
        Case{"PunctuationBetweenLettersStays", "x!q", "X!Q"},
        Case{"SpacesAreCopied", "d  m", "7  3"},
        Case{"MultiByteTextBetweenElements", "yyyy年mm月dd日", "2026年03月07日"},
        Case{"NonAsciiLetterUnchanged", "é", "é"},
        Case{"LocaleMonthNameInUtf8", "mmmm", "марта", Saturday(),
             [] {
                 LocaleFormats f;
                 f.longMonthNames[2] = "марта";
                 return f;
             }()},
        // Self-reference ends: a nested format already being rendered yields nothing.
        Case{"ShortDateNamingItself", "ddddd", "07 ", Saturday(), WithShortDate("dd ddddd")},
        Case{"ShortAndLongDateNamingEachOther", "ddddd", "7 ", Saturday(),
             WithShortDate("d dddddd", "ddddd")},
        Case{"ShortDateNamingDateAndTime", "c", "7  21:05:04 21:05:04", Saturday(),
             WithShortDate("d c")},
        Case{"LongDateThroughShortDateBackToItself", "dddddd", "", Saturday(),
             WithShortDate("dddddd", "ddddd")},
        // The 255-byte limit: a piece that does not fit is dropped whole, later ones that
        // fit are still written.
        Case{"DayNameOverTheLimitDroppedDayKept", "'" + k250 + "'dddd dd", k250 + " 07"},
        Case{"MonthNameOverTheLimitDroppedDayKept", std::string(254, 'x') + "mmmmd",
             std::string(254, 'X') + "7"},
        Case{"FullLimitLeavesNoRoomForTheDay", "'" + std::string(255, 'x') + "'d",
             std::string(255, 'x')},
        Case{"QuotedTextOverTheLimitDroppedWhole", "'" + std::string(256, 'x') + "'dd", "07"},
        Case{"NestedDatePiecesStopAtTheLimit", "'" + k250 + "'ddddd", k250 + "3/7/"},
        Case{"TwoByteCharacterFillsTheLastBytes", "'" + std::string(253, 'x') + "'éd",
             std::string(253, 'x') + "é"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

struct IllegalCase {
    const char* name;
    const char* format;
};

class RenderDateTimeIllegalTest : public testing::TestWithParam<IllegalCase> {};

TEST_P(RenderDateTimeIllegalTest, AnAThatStartsNoFormIsIllegal) {
    const char* format = GetParam().format;
    try {
        RenderDateTime(format, Saturday(), LocaleFormats{});
        ADD_FAILURE() << format;
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "Illegal character in format string") << format;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderDateTimeIllegalTest,
    testing::Values(IllegalCase{"LoneA", "a"}, IllegalCase{"AAfterDay", "dd a"},
                    IllegalCase{"AThenOtherLetter", "Ax"}, IllegalCase{"AmWithoutPm", "h AM"},
                    IllegalCase{"ASlashWithoutP", "A/"}, IllegalCase{"AmpSlashM", "h AMP/M"}),
    [](const testing::TestParamInfo<IllegalCase>& row) { return std::string(row.param.name); });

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
