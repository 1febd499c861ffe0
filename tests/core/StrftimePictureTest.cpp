#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/RenderDateTime.h"
#include "core/StrftimePicture.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    std::string format;
    std::string picture;
    std::optional<std::string> dateSeparator = std::nullopt;
    std::optional<std::string> timeSeparator = std::nullopt;
    std::optional<std::string> hourLeadingZero = std::nullopt;
};

const StrftimePicture::Expansions kExpansions{"%d.%m.%Y", "%H:%M:%S", "%a %e %b %Y %X",
                                              "%I:%M:%S %p"};

class StrftimePictureTest : public testing::TestWithParam<Case> {};

TEST_P(StrftimePictureTest, Translates) {
    const Case& c = GetParam();
    const StrftimePicture t(c.format, kExpansions);
    EXPECT_EQ(t.picture(), c.picture) << c.format;
    EXPECT_EQ(t.dateSeparator(), c.dateSeparator) << c.format;
    EXPECT_EQ(t.timeSeparator(), c.timeSeparator) << c.format;
    EXPECT_EQ(t.hourLeadingZero(), c.hourLeadingZero) << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrftimePictureTest,
    testing::Values(
        // Date formats of real locales.
        Case{"MonthDayShortYear", "%m/%d/%y", "mm/dd/yy", "/"},
        Case{"MonthDayYear", "%m/%d/%Y", "mm/dd/yyyy", "/"},
        Case{"DayMonthShortYear", "%d/%m/%y", "dd/mm/yy", "/"},
        Case{"DayMonthYearWithDots", "%d.%m.%Y", "dd.mm.yyyy", "."},
        Case{"YearMonthDayWithKanji", "%Y年%m月%d日", "yyyy\"年\"mm\"月\"dd\"日\"", "年"},
        Case{"IsoDate", "%Y-%m-%d", "yyyy-mm-dd", "-"},
        Case{"UnpaddedDayAndMonth", "%-d.%-m.%Y", "d.m.yyyy", "."},
        Case{"DotAndSpaceSeparators", "%d. %m. %Y", "dd. mm. yyyy", "."},
        Case{"YearFirstWithTrailingDot", "%Y. %m. %d.", "yyyy. mm. dd.", "."},
        // Every conversion with a picture equivalent, and the composites.
        Case{"NamesAndSpacePaddedDay", "%e %b %B %a %A %h", "d mmm mmmm ddd dddd mmm", " "},
        Case{"PaddingFlags", "%0e %_d %-m %_m", "dd d m m", " "},
        Case{"CompositeD", "%D", "mm/dd/yy", "/"}, Case{"CompositeF", "%F", "yyyy-mm-dd", "-"},
        Case{"LocaleDate", "%x", "dd.mm.yyyy", "."},
        Case{"AlternativeModifiers", "%Od.%Om.%Ey", "dd.mm.yy", "."},
        Case{"UpperCaseFlagIgnored", "%^a", "ddd"},
        // Time formats: separator between hour and minute, hour padding.
        Case{"TwentyFourHourTime", "%H:%M:%S", "hh:nn:ss", std::nullopt, ":", "1"},
        Case{"CompositeT", "%T", "hh:nn:ss", std::nullopt, ":", "1"},
        Case{"CompositeR", "%R", "hh:nn", std::nullopt, ":", "1"},
        Case{"LocaleTwelveHourTime", "%r", "hh:nn:ss AMPM", std::nullopt, ":", "1"},
        Case{"LocaleTime", "%X", "hh:nn:ss", std::nullopt, ":", "1"},
        Case{"TimeWithKanji", "%H時%M分%S秒", "hh\"時\"nn\"分\"ss\"秒\"", std::nullopt, "時", "1"},
        Case{"AmpmFirstTimeWithKanji", "%p%I時%M分%S秒", "AMPMhh\"時\"nn\"分\"ss\"秒\"",
             std::nullopt, "時", "1"},
        Case{"SpacePaddedHour", "%k.%M", "h.nn", std::nullopt, ".", "0"},
        Case{"SpacePaddedTwelveHourWithAmpm", "%l:%M %P", "h:nn AMPM", std::nullopt, ":", "0"},
        Case{"UnpaddedHour", "%-H:%M", "h:nn", std::nullopt, ":", "0"},
        Case{"ZeroFlagPadsSpacePaddedHour", "%0k:%M", "hh:nn", std::nullopt, ":", "1"},
        Case{"HourAndMinuteWithoutSeparator", "%H%M", "hhnn", std::nullopt, "", "1"},
        Case{"TextBetweenHourAndMinute", "%H h %M", "hh \"h\" nn", std::nullopt, " h ", "1"},
        Case{"HourAlone", "%H", "hh", std::nullopt, std::nullopt, "1"},
        // Literal text: quotes of either kind, letters and "%" stay literal.
        Case{"SingleQuoteAsSeparator", "%d'%m", "dd\"'\"mm", "'"},
        Case{"DoubleQuoteAsSeparator", "%d\"%m", "dd'\"'mm", "\""},
        Case{"LettersQuoted", "de %B", "\"de\" mmmm"},
        Case{"ColonAsDateSeparator", "%d:%m", "dd:mm", ":"},
        Case{"PercentSign", "100%% %d", "100% dd"}, Case{"NewlineAndTab", "%d%n%t", "dd\"\n\t\""},
        Case{"LonePercent", "%", "%"}, Case{"LonePercentAndFlag", "%-", "%-"},
        // Runs of the same letter are kept apart; a month never follows an hour directly.
        Case{"DayAfterDayKeptApart", "%d%e", "dd\"\"d"},
        Case{"MonthRightAfterHour", "%H%m", "hhdddddddmm", std::nullopt, std::nullopt, "1"},
        Case{"MonthNameAfterHourAndDot", "%H.%B", "hh.dddddddmmmm", std::nullopt, std::nullopt,
             "1"},
        Case{"MonthAfterHourAndSpace", "%H %m", "hh mm", std::nullopt, std::nullopt, "1"},
        // No equivalent: left out.
        Case{"ConversionsWithoutEquivalentLeftOut", "%d %j %U %Z", "dd   "},
        Case{"CenturyLeftOut", "%C%y", "yy"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

struct RenderCase {
    const char* name;
    const char* format;
    const char* expected;
};

class StrftimePictureRoundTripTest : public testing::TestWithParam<RenderCase> {};

// The translated pictures render back to what the C library would print.
TEST_P(StrftimePictureRoundTripTest, RendersLikeTheOriginal) {
    const ClockReading reading{2026, 3, 7, 7, 21, 5, 4, 250};
    LocaleFormats formats;
    formats.dateSeparator = '.';
    const RenderCase& c = GetParam();
    const StrftimePicture picture(c.format);
    EXPECT_EQ(RenderDateTime(picture.picture(), reading, formats), c.expected) << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StrftimePictureRoundTripTest,
    testing::Values(RenderCase{"DayMonthYear", "%d.%m.%Y", "07.03.2026"},
                    RenderCase{"MonthRightAfterHour", "%H%m", "2103"},
                    RenderCase{"MonthNameAfterHour", "%H.%B", "21.March"},
                    RenderCase{"DayAfterDay", "%d%e", "077"},
                    RenderCase{"QuotesAsSeparators", "%d'%m\"%y", "07'03\"26"},
                    RenderCase{"DateAndTimeWithNames", "%a %e %b %Y %H:%M:%S",
                               "Sat 7 Mar 2026 21:05:04"},
                    RenderCase{"TwelveHourTime", "%I:%M:%S %p", "09:05:04 PM"},
                    RenderCase{"LettersAroundFields", "de %B de %Y", "de March de 2026"},
                    RenderCase{"KanjiBetweenFields", "%Y年%m月%d日", "2026年03月07日"}),
    [](const testing::TestParamInfo<RenderCase>& row) { return std::string(row.param.name); });

TEST(StrftimePictureRenderTest, SelfNamingCompositeEnds) {
    const StrftimePicture::Expansions loop{"%x", "%X", "%c", "%r"};
    EXPECT_EQ(StrftimePicture("%x-%c", loop).picture(), "-");
}

}  // namespace
}  // namespace grablet
