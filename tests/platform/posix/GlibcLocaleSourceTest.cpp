#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "core/LoadLocaleFormats.h"
#include "core/ScreenshotName.h"
#include "platform/posix/GlibcLocaleSource.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace grablet {
namespace {

// Restores (or removes) an environment variable when the test ends.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Compiles one glibc locale from the system's sources into a private directory and points
// LOCPATH at it, so that the test needs neither root nor the system locale archive.
class GeneratedLocale {
public:
    explicit GeneratedLocale(const std::string& name) {
        if (name == "C") return;
        const std::size_t dot = name.find('.');
        const std::string command = "localedef -c -i " + name.substr(0, dot) + " -f " +
                                    name.substr(dot + 1) + " '" + dir_.str() + "/" + name +
                                    "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        if (!std::filesystem::exists(dir_.path() / name / "LC_TIME")) {
            throw std::runtime_error("localedef failed (" + std::to_string(status) +
                                     "): " + command);
        }
        locpath_ = std::make_unique<ScopedEnv>("LOCPATH", dir_.str());
    }

private:
    test::TempDir dir_;
    std::unique_ptr<ScopedEnv> locpath_;
};

struct LocaleCase {
    std::string name;
    std::string shortDate;
    char dateSeparator;
    std::string longTime;
    std::string stem;
    std::string march;  // long month name as written beside a day
    std::string saturday;
    std::string am;
};

class GlibcLocaleSourceTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(GlibcLocaleSourceTest, FormatsAndStemOfARealLocale) {
    const LocaleCase& c = GetParam();
    GeneratedLocale generated(c.name);
    const GlibcLocaleSource source(c.name);
    const LocaleFormats formats = LoadLocaleFormats(source);
    EXPECT_EQ(formats.shortDateFormat, c.shortDate);
    EXPECT_EQ(formats.dateSeparator, c.dateSeparator);
    EXPECT_EQ(formats.timeSeparator, ':');
    EXPECT_EQ(formats.longTimeFormat, c.longTime);
    EXPECT_EQ(formats.longMonthNames[2], c.march);
    EXPECT_EQ(formats.longDayNames[6], c.saturday);
    EXPECT_EQ(formats.amText, c.am);
    // Saturday 7 March 2026, 21:05:04.
    const test::FakeClock clock({ClockReading{2026, 3, 7, 7, 21, 5, 4, 250}});
    EXPECT_EQ(ScreenshotName(clock, formats), c.stem);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, GlibcLocaleSourceTest,
    testing::Values(LocaleCase{"C", "mm/dd/yy", '/', "hh:nn:ss", "030726-210504", "March",
                               "Saturday", "AM"},
                    LocaleCase{"en_US.UTF-8", "mm/dd/yyyy", '/', "hh:nn:ss", "03072026-210504",
                               "March", "Saturday", "AM"},
                    LocaleCase{"en_GB.UTF-8", "dd/mm/yy", '/', "hh:nn:ss", "070326-210504", "March",
                               "Saturday", "am"},
                    LocaleCase{"de_DE.UTF-8", "dd.mm.yyyy", '.', "hh:nn:ss", "07.03.2026-210504",
                               "März", "Samstag", ""},
                    LocaleCase{"ru_RU.UTF-8", "dd.mm.yyyy", '.', "hh:nn:ss", "07.03.2026-210504",
                               "марта", "Суббота", ""},
                    // The separators between fields are multi-byte characters: both fall back.
                    // Texts of a locale in another character set arrive as UTF-8.
                    LocaleCase{"ru_RU.KOI8-R", "dd.mm.yyyy", '.', "hh:nn:ss", "07.03.2026-210504",
                               "марта", "Суббота", ""},
                    LocaleCase{"ja_JP.UTF-8", "yyyy\"年\"mm\"月\"dd\"日\"", '/', "hh:nn:ss",
                               "2026年03月07日-210504", "3月", "土曜日", "午前"}),
    [](const testing::TestParamInfo<LocaleCase>& param) {
        std::string name = param.param.name;
        for (char& c : name) {
            if (c == '.' || c == '-') c = '_';
        }
        return name;
    });

TEST(GlibcLocaleSourceEnvTest, UsersLcTimeIsRead) {
    GeneratedLocale generated("ru_RU.UTF-8");
    const ScopedEnv all("LC_ALL", "ru_RU.UTF-8");
    const LocaleFormats formats = LoadLocaleFormats(GlibcLocaleSource{});
    EXPECT_EQ(formats.shortDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(formats.shortMonthNames[2], "мар");
}

TEST(GlibcLocaleSourceEnvTest, MissingLocaleFallsBackToC) {
    const ScopedEnv all("LC_ALL", "xx_YY.NOWHERE");
    const LocaleFormats formats = LoadLocaleFormats(GlibcLocaleSource{});
    EXPECT_EQ(formats.shortDateFormat, "mm/dd/yy");
    EXPECT_EQ(formats.longDateFormat, "ddd mmm d hh:nn:ss yyyy");
    EXPECT_THROW(GlibcLocaleSource("xx_YY.NOWHERE"), std::system_error);
}

}  // namespace
}  // namespace grablet
