#include <gtest/gtest.h>

#include <string>

#include "core/TemporaryFileName.h"

namespace grablet {
namespace {

TEST(TemporaryFileNameTest, NamesMatchTheirOwnPattern) {
    EXPECT_EQ(TemporaryFileName::For(0), ".grablet-0.tmp");
    EXPECT_EQ(TemporaryFileName::For(4294967295U), ".grablet-4294967295.tmp");
    EXPECT_TRUE(TemporaryFileName::Matches(TemporaryFileName::For(123456)));
}

struct MatchCase {
    const char* label;
    std::string fileName;
    bool matches;
};

class TemporaryFileNameMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(TemporaryFileNameMatchTest, OnlyTheExactPatternIsOurs) {
    EXPECT_EQ(TemporaryFileName::Matches(GetParam().fileName), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemporaryFileNameMatchTest,
                         testing::Values(MatchCase{"OneDigit", ".grablet-7.tmp", true},
                                         MatchCase{"ManyDigits", ".grablet-0123456789.tmp", true},
                                         MatchCase{"NoDigits", ".grablet-.tmp", false},
                                         MatchCase{"Letter", ".grablet-12a.tmp", false},
                                         MatchCase{"Sign", ".grablet--12.tmp", false},
                                         MatchCase{"Space", ".grablet-12 .tmp", false},
                                         MatchCase{"NoDot", "grablet-12.tmp", false},
                                         MatchCase{"OtherCase", ".Grablet-12.tmp", false},
                                         MatchCase{"UpperSuffix", ".grablet-12.TMP", false},
                                         MatchCase{"MoreAfter", ".grablet-12.tmp.jpg", false},
                                         MatchCase{"MoreBefore", "x.grablet-12.tmp", false},
                                         MatchCase{"OtherProgram", ".other-12.tmp", false},
                                         MatchCase{"Screenshot", "16.12.2026-010203.jpg", false},
                                         MatchCase{"Empty", "", false}),
                         [](const testing::TestParamInfo<MatchCase>& row) {
                             return std::string(row.param.label);
                         });

}  // namespace
}  // namespace grablet
