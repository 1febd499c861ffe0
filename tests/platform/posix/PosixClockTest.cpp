#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/posix/PosixClock.h"

namespace grablet {
namespace {

struct ZoneCase {
    const char* name;
    std::string tz;
    long offsetSeconds;  // east of UTC
};

class PosixClockTest : public testing::TestWithParam<ZoneCase> {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TZ")) oldTz_ = old;
        setenv("TZ", GetParam().tz.c_str(), 1);
    }
    void TearDown() override {
        if (oldTz_) {
            setenv("TZ", oldTz_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> oldTz_;
};

TEST_P(PosixClockTest, ReadingIsTheLocalCalendarTime) {
    const PosixClock clock;
    // Retry until no second boundary falls between the bracketing reads.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const ClockReading r = clock.now();
        if (std::time(nullptr) != before) continue;
        const std::time_t shifted = before + GetParam().offsetSeconds;
        std::tm expected{};
        gmtime_r(&shifted, &expected);
        EXPECT_EQ(r.year, expected.tm_year + 1900);
        EXPECT_EQ(r.month, expected.tm_mon + 1);
        EXPECT_EQ(r.day, expected.tm_mday);
        EXPECT_EQ(r.dayOfWeek, expected.tm_wday + 1);
        EXPECT_EQ(r.hour, expected.tm_hour);
        EXPECT_EQ(r.minute, expected.tm_min);
        EXPECT_EQ(r.second, expected.tm_sec);
        EXPECT_LT(r.millisecond, 1000);
        return;
    }
    FAIL() << "no stable second in 100 attempts";
}

INSTANTIATE_TEST_SUITE_P(Zones, PosixClockTest,
                         testing::Values(ZoneCase{"Utc", "UTC0", 0},
                                         ZoneCase{"FiveAndAHalfHoursEast", "XYZ-5:30", 19800},
                                         ZoneCase{"TenHoursWest", "ABC+10", -36000}),
                         [](const testing::TestParamInfo<ZoneCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace grablet
