#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConvertError.h"
#include "core/ScreenshotName.h"
#include "support/FakeClock.h"

namespace grablet {
namespace {

ClockReading March7(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                    std::uint16_t millisecond = 250) {
    return ClockReading{2026, 3, 7, 7, hour, minute, second, millisecond};
}

LocaleFormats Formats(std::string shortDate, char dateSeparator, char timeSeparator,
                      bool hourZero) {
    LocaleFormats f;
    f.shortDateFormat = std::move(shortDate);
    f.dateSeparator = dateSeparator;
    f.timeSeparator = timeSeparator;
    f.shortTimeFormat = hourZero ? "hh:nn" : "h:nn";
    f.longTimeFormat = hourZero ? "hh:nn:ss" : "h:nn:ss";
    return f;
}

struct Case {
    const char* name;
    LocaleFormats formats;
    ClockReading reading;
    std::string stem;
};

class ScreenshotNameTest : public testing::TestWithParam<Case> {};

TEST_P(ScreenshotNameTest, Stem) {
    test::FakeClock clock({GetParam().reading});
    EXPECT_EQ(ScreenshotName(clock, GetParam().formats), GetParam().stem);
    EXPECT_EQ(clock.reads(), 1u);
}

const ClockReading kEvening = March7(21, 5, 4);
const ClockReading kMorning = March7(9, 5, 4);

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenshotNameTest,
    testing::Values(
        Case{"DayMonthYearWithDots", Formats("dd.MM.yyyy", '.', ':', true), kEvening,
             "07.03.2026-210504"},
        Case{"TwoDigitHourInTheMorning", Formats("dd.MM.yyyy", '.', ':', true), kMorning,
             "07.03.2026-090504"},
        Case{"SlashesLeaveTheName", Formats("M/d/yyyy", '/', ':', false), kEvening,
             "372026-210504"},
        Case{"OneDigitHourInTheMorning", Formats("M/d/yyyy", '/', ':', false), kMorning,
             "372026-90504"},
        Case{"Fallbacks", LocaleFormats{}, kEvening, "3726-210504"},
        Case{"DotTimeSeparatorStays", Formats("dd.MM.yyyy", '.', '.', true), kEvening,
             "07.03.2026-21.05.04"},
        Case{"IsoDate", Formats("yyyy-MM-dd", '-', ':', true), kEvening, "2026-03-07-210504"},
        Case{"ShortMonthName", Formats("dd-MMM-yy", '-', ':', true), kEvening, "07-Mar-26-210504"},
        Case{"QuotedSlashesLeaveTheName", Formats("dd'/x/'mm", '/', ':', true), kEvening,
             "07x03-210504"},
        // A date separator of two bytes falls back to "/", which the name then loses.
        Case{"FallbackDateSeparatorLeavesTheName", Formats("dd/mm/yy", '/', ':', true), kEvening,
             "070326-210504"},
        // 11 January and 1 November cannot be told apart.
        Case{"EleventhOfJanuary", Formats("M/d/yyyy", '/', ':', false),
             ClockReading{2026, 1, 11, 1, 21, 5, 4, 0}, "1112026-210504"},
        Case{"FirstOfNovember", Formats("M/d/yyyy", '/', ':', false),
             ClockReading{2026, 11, 1, 1, 21, 5, 4, 0}, "1112026-210504"},
        // The date is rendered with the time of day at zero and never on the 12-hour
        // clock; only "/" and ":" leave the name.
        Case{"TimeInTheDateFormatIsMidnight", Formats("dd h AMPM", '/', ':', true), kEvening,
             "07 12 AM-210504"},
        Case{"MultiByteDate", Formats("yyyy年mm月dd日", '/', ':', true), kEvening,
             "2026年03月07日-210504"},
        Case{"OtherCharactersStay", Formats("dd*mm?yy", '/', ':', true), kEvening,
             "07*03?26-210504"},
        Case{"SlashTimeSeparatorStays", Formats("dd", '/', '/', true), kEvening, "07-21/05/04"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(ScreenshotNameOneReadingTest, DateAndTimeComeFromTheSameReading) {
    // Two readings straddling midnight: the name must never pair the 7th with 00:00:00.
    test::FakeClock clock({March7(23, 59, 59, 999), ClockReading{2026, 3, 8, 1, 0, 0, 0, 0}});
    EXPECT_EQ(ScreenshotName(clock, Formats("dd.MM.yyyy", '.', ':', true)), "07.03.2026-235959");
    EXPECT_EQ(clock.reads(), 1u);
}

TEST(ScreenshotNameOneReadingTest, IllegalDateFormatReachesTheCaller) {
    test::FakeClock clock({kEvening});
    EXPECT_THROW(ScreenshotName(clock, Formats("dd a", '/', ':', true)), ConvertError);
}

}  // namespace
}  // namespace grablet
