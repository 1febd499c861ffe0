#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/RenderDateTime.h"
#include "core/StrftimePicture.h"

namespace grablet {
namespace {

struct Case {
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
        Case{"%m/%d/%y", "mm/dd/yy", "/"}, Case{"%m/%d/%Y", "mm/dd/yyyy", "/"},
        Case{"%d/%m/%y", "dd/mm/yy", "/"}, Case{"%d.%m.%Y", "dd.mm.yyyy", "."},
        Case{"%Y年%m月%d日", "yyyy\"年\"mm\"月\"dd\"日\"", "年"},
        Case{"%Y-%m-%d", "yyyy-mm-dd", "-"}, Case{"%-d.%-m.%Y", "d.m.yyyy", "."},
        Case{"%d. %m. %Y", "dd. mm. yyyy", "."}, Case{"%Y. %m. %d.", "yyyy. mm. dd.", "."},
        // Every conversion with a picture equivalent, and the composites.
        Case{"%e %b %B %a %A %h", "d mmm mmmm ddd dddd mmm", " "},
        Case{"%0e %_d %-m %_m", "dd d m m", " "}, Case{"%D", "mm/dd/yy", "/"},
        Case{"%F", "yyyy-mm-dd", "-"}, Case{"%x", "dd.mm.yyyy", "."},
        Case{"%Od.%Om.%Ey", "dd.mm.yy", "."}, Case{"%^a", "ddd"},
        // Time formats: separator between hour and minute, hour padding.
        Case{"%H:%M:%S", "hh:nn:ss", std::nullopt, ":", "1"},
        Case{"%T", "hh:nn:ss", std::nullopt, ":", "1"}, Case{"%R", "hh:nn", std::nullopt, ":", "1"},
        Case{"%r", "hh:nn:ss AMPM", std::nullopt, ":", "1"},
        Case{"%X", "hh:nn:ss", std::nullopt, ":", "1"},
        Case{"%H時%M分%S秒", "hh\"時\"nn\"分\"ss\"秒\"", std::nullopt, "時", "1"},
        Case{"%p%I時%M分%S秒", "AMPMhh\"時\"nn\"分\"ss\"秒\"", std::nullopt, "時", "1"},
        Case{"%k.%M", "h.nn", std::nullopt, ".", "0"},
        Case{"%l:%M %P", "h:nn AMPM", std::nullopt, ":", "0"},
        Case{"%-H:%M", "h:nn", std::nullopt, ":", "0"},
        Case{"%0k:%M", "hh:nn", std::nullopt, ":", "1"},
        Case{"%H%M", "hhnn", std::nullopt, "", "1"},
        Case{"%H h %M", "hh \"h\" nn", std::nullopt, " h ", "1"},
        Case{"%H", "hh", std::nullopt, std::nullopt, "1"},
        // Literal text: quotes of either kind, letters and "%" stay literal.
        Case{"%d'%m", "dd\"'\"mm", "'"}, Case{"%d\"%m", "dd'\"'mm", "\""},
        Case{"de %B", "\"de\" mmmm"}, Case{"%d:%m", "dd:mm", ":"}, Case{"100%% %d", "100% dd"},
        Case{"%d%n%t", "dd\"\n\t\""}, Case{"%", "%"}, Case{"%-", "%-"},
        // Runs of the same letter are kept apart; a month never follows an hour directly.
        Case{"%d%e", "dd\"\"d"}, Case{"%H%m", "hhdddddddmm", std::nullopt, std::nullopt, "1"},
        Case{"%H.%B", "hh.dddddddmmmm", std::nullopt, std::nullopt, "1"},
        Case{"%H %m", "hh mm", std::nullopt, std::nullopt, "1"},
        // No equivalent: left out.
        Case{"%d %j %U %Z", "dd   "}, Case{"%C%y", "yy"}));

// The translated pictures render back to what the C library would print.
TEST(StrftimePictureRenderTest, RendersLikeTheOriginal) {
    const ClockReading reading{2026, 3, 7, 7, 21, 5, 4, 250};
    LocaleFormats formats;
    formats.dateSeparator = '.';
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%d.%m.%Y", "07.03.2026"},
        {"%H%m", "2103"},
        {"%H.%B", "21.March"},
        {"%d%e", "077"},
        {"%d'%m\"%y", "07'03\"26"},
        {"%a %e %b %Y %H:%M:%S", "Sat 7 Mar 2026 21:05:04"},
        {"%I:%M:%S %p", "09:05:04 PM"},
        {"de %B de %Y", "de March de 2026"},
        {"%Y年%m月%d日", "2026年03月07日"},
    };
    for (const auto& c : cases) {
        const StrftimePicture picture(c.format);
        EXPECT_EQ(RenderDateTime(picture.picture(), reading, formats), c.expected) << c.format;
    }
}

TEST(StrftimePictureRenderTest, SelfNamingCompositeEnds) {
    const StrftimePicture::Expansions loop{"%x", "%X", "%c", "%r"};
    EXPECT_EQ(StrftimePicture("%x-%c", loop).picture(), "-");
}

}  // namespace
}  // namespace grablet
