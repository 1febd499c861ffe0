#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/CpuAllowance.h"

namespace grablet {
namespace {

struct Sizing {
    const char* name;
    unsigned cpus;
    std::optional<double> quota;
    unsigned helpers;
};

class CpuAllowanceHelpers : public ::testing::TestWithParam<Sizing> {};

// One helper for each whole CPU the process may use beyond the calling thread's; a process
// held to one CPU, by affinity or by quota, encodes on the calling thread alone.
TEST_P(CpuAllowanceHelpers, OneForEachUsableCpuBeyondTheFirst) {
    const Sizing row = GetParam();
    EXPECT_EQ((CpuAllowance{row.cpus, row.quota}.encoderHelpers()), row.helpers);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CpuAllowanceHelpers,
    ::testing::Values(
        Sizing{"OneCpu", 1, std::nullopt, 0}, Sizing{"NoCpuReported", 0, std::nullopt, 0},
        Sizing{"TwoCpus", 2, std::nullopt, 1}, Sizing{"SixtyFourCpus", 64, std::nullopt, 63},
        Sizing{"HalfACpuOfQuotaOnEight", 8, 0.5, 0}, Sizing{"OneCpuOfQuotaOnEight", 8, 1.0, 0},
        Sizing{"OneAndAHalfCpusOfQuota", 8, 1.5, 0}, Sizing{"ThreeCpusOfQuotaOnEight", 8, 3.0, 2},
        Sizing{"QuotaAboveTheAffinity", 2, 16.0, 1}, Sizing{"PinnedToOneWithQuota", 1, 4.0, 0}),
    [](const ::testing::TestParamInfo<Sizing>& row) { return std::string(row.param.name); });

struct CpuMax {
    const char* name;
    const char* text;
    std::optional<double> quota;
};

class CpuAllowanceQuota : public ::testing::TestWithParam<CpuMax> {};

TEST_P(CpuAllowanceQuota, ReadsCgroupCpuMax) {
    EXPECT_EQ(CpuAllowance::QuotaOf(GetParam().text), GetParam().quota);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CpuAllowanceQuota,
    ::testing::Values(CpuMax{"NoLimit", "max 100000\n", std::nullopt},
                      CpuMax{"HalfACpu", "50000 100000\n", 0.5},
                      CpuMax{"TwoCpus", "200000 100000", 2.0},
                      CpuMax{"ZeroPeriod", "50000 0\n", std::nullopt},
                      CpuMax{"OneNumber", "50000\n", std::nullopt},
                      CpuMax{"Negative", "-1 100000\n", std::nullopt},
                      CpuMax{"Words", "half 100000\n", std::nullopt},
                      CpuMax{"TrailingGarbage", "50000 100000x\n", std::nullopt},
                      CpuMax{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<CpuMax>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
