#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "core/LoadLocaleFormats.h"
#include "core/LocaleSource.h"
#include "support/FakeLocaleSource.h"

namespace grablet {
namespace {

using test::FakeLocaleSource;

TEST(LoadLocaleFormatsTest, NothingReadableGivesEveryFallback) {
    const LocaleFormats f = LoadLocaleFormats(FakeLocaleSource{});
    EXPECT_EQ(f, LocaleFormats{});
    EXPECT_EQ(f.shortDateFormat, "m/d/yy");
    EXPECT_EQ(f.longTimeFormat, "h:nn:ss");
    EXPECT_EQ(f.shortTimeFormat, "h:nn");
}

TEST(LoadLocaleFormatsTest, ReadableItemsAreTakenUnchanged) {
    FakeLocaleSource source;
    source.set(LocaleItem::ShortDateFormat, "dd.MM.yyyy")
        .set(LocaleItem::LongDateFormat, "")
        .set(LocaleItem::AmText, "")
        .set(LocaleItem::PmText, "nachm.")
        .set(LocaleItem::ShortMonthName, "мар", 2)
        .set(LocaleItem::LongMonthName, "Dezember", 11)
        .set(LocaleItem::ShortDayName, "So", 0)
        .set(LocaleItem::LongDayName, "Samstag", 6);
    const LocaleFormats f = LoadLocaleFormats(source);
    EXPECT_EQ(f.shortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(f.longDateFormat, "");
    EXPECT_EQ(f.amText, "");
    EXPECT_EQ(f.pmText, "nachm.");
    EXPECT_EQ(f.shortMonthNames[2], "мар");
    EXPECT_EQ(f.shortMonthNames[3], "Apr");
    EXPECT_EQ(f.longMonthNames[11], "Dezember");
    EXPECT_EQ(f.shortDayNames[0], "So");
    EXPECT_EQ(f.longDayNames[6], "Samstag");
    EXPECT_EQ(f.longDayNames[0], "Sunday");
}

TEST(LoadLocaleFormatsTest, TextsLongerThan255BytesFallBack) {
    const std::string fits(255, 'd');
    const std::string tooLong(256, 'd');
    FakeLocaleSource source;
    source.set(LocaleItem::ShortDateFormat, fits)
        .set(LocaleItem::LongDateFormat, tooLong)
        .set(LocaleItem::AmText, tooLong)
        .set(LocaleItem::LongMonthName, tooLong, 0);
    const LocaleFormats f = LoadLocaleFormats(source);
    EXPECT_EQ(f.shortDateFormat, fits);
    EXPECT_EQ(f.longDateFormat, "mmmm d, yyyy");
    EXPECT_EQ(f.amText, "AM");
    EXPECT_EQ(f.longMonthNames[0], "January");
}

struct SeparatorCase {
    const char* name;
    std::string text;
    char expected;
};

class SeparatorTest : public testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorTest, OnlyOneByteIsTaken) {
    FakeLocaleSource source;
    source.set(LocaleItem::DateSeparator, GetParam().text)
        .set(LocaleItem::TimeSeparator, GetParam().text);
    const LocaleFormats f = LoadLocaleFormats(source);
    EXPECT_EQ(f.dateSeparator, GetParam().expected == 0 ? '/' : GetParam().expected);
    EXPECT_EQ(f.timeSeparator, GetParam().expected == 0 ? ':' : GetParam().expected);
}

// expected 0: the fallback.
INSTANTIATE_TEST_SUITE_P(
    Table, SeparatorTest,
    testing::Values(SeparatorCase{"Dot", ".", '.'}, SeparatorCase{"Dash", "-", '-'},
                    SeparatorCase{"Space", " ", ' '}, SeparatorCase{"EmptyFallsBack", "", 0},
                    SeparatorCase{"TwoDotsFallBack", "..", 0},
                    SeparatorCase{"DotAndSpaceFallBack", ". ", 0},
                    SeparatorCase{"MultiByteYearSignFallsBack", "年", 0},
                    SeparatorCase{"MultiByteHourSignFallsBack", "時", 0}),
    [](const testing::TestParamInfo<SeparatorCase>& row) { return std::string(row.param.name); });

struct HourZeroCase {
    const char* name;
    std::string text;
    std::string longTime;
};

class HourLeadingZeroTest : public testing::TestWithParam<HourZeroCase> {};

TEST_P(HourLeadingZeroTest, NonZeroDecimalGivesTwoDigitHours) {
    FakeLocaleSource source;
    source.set(LocaleItem::HourLeadingZero, GetParam().text);
    const LocaleFormats f = LoadLocaleFormats(source);
    EXPECT_EQ(f.longTimeFormat, GetParam().longTime) << GetParam().text;
    EXPECT_EQ(f.shortTimeFormat, GetParam().longTime.substr(0, GetParam().longTime.size() - 3));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HourLeadingZeroTest,
    testing::Values(HourZeroCase{"One", "1", "hh:nn:ss"}, HourZeroCase{"Two", "2", "hh:nn:ss"},
                    HourZeroCase{"MinusOne", "-1", "hh:nn:ss"},
                    HourZeroCase{"PlusOne", "+1", "hh:nn:ss"}, HourZeroCase{"Zero", "0", "h:nn:ss"},
                    HourZeroCase{"TwoZeros", "00", "h:nn:ss"}, HourZeroCase{"Empty", "", "h:nn:ss"},
                    HourZeroCase{"Letter", "x", "h:nn:ss"},
                    HourZeroCase{"DigitThenLetter", "1x", "h:nn:ss"},
                    HourZeroCase{"SpaceThenDigit", " 1", "h:nn:ss"},
                    HourZeroCase{"OutsideThirtyTwoBits", "99999999999", "h:nn:ss"},
                    HourZeroCase{"LongerThan255Bytes", std::string(256, '1'), "h:nn:ss"}),
    [](const testing::TestParamInfo<HourZeroCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
