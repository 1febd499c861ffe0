#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/DescribeSeconds.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    long long ms;
    const char* text;
};

class DescribeSecondsTest : public testing::TestWithParam<Case> {};

TEST_P(DescribeSecondsTest, Describes) {
    EXPECT_EQ(DescribeSeconds(std::chrono::milliseconds(GetParam().ms)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeSecondsTest,
    testing::Values(Case{"WholeSeconds", 10000, "10 s"}, Case{"Tenths", 300, "0.3 s"},
                    Case{"Milliseconds", 1250, "1.25 s"},
                    Case{"LeadingZeroInTheFraction", 1005, "1.005 s"}, Case{"Nothing", 0, "0 s"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
