#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "core/RowLayoutProblem.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    int width;
    int height;
    std::size_t stride;
    std::size_t bufferBytes;
    // Empty: the rows fit.
    const char* problem;
};

class RowLayoutProblemTest : public testing::TestWithParam<Case> {};

TEST_P(RowLayoutProblemTest, ReadsOnlyRowsThatFit) {
    const Case& c = GetParam();
    EXPECT_EQ(RowLayoutProblem(c.width, c.height, 4, c.stride, c.bufferBytes), c.problem);
}

constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Layouts, RowLayoutProblemTest,
    testing::Values(
        Case{"Packed", 1280, 720, 5120, std::size_t{5120} * 720, ""},
        Case{"PaddedRows", 1366, 768, 5504, std::size_t{5504} * 768, ""},
        Case{"LastRowWithoutItsPadding", 3, 2, 16, 16 + 12, ""},
        Case{"StrideShorterThanARow", 1280, 720, 5116, std::size_t{5116} * 720,
             "rows of 5116 bytes are too short for 1280 pixels of 4 bytes"},
        Case{"NoStride", 1280, 720, 0, std::size_t{5120} * 720,
             "rows of 0 bytes are too short for 1280 pixels of 4 bytes"},
        Case{"BufferShorterThanItsRows", 1280, 720, 5120, std::size_t{5120} * 719,
             "a buffer of 3681280 bytes is too short for 720 rows of 5120 bytes"},
        Case{"StrideSoLongTheRowsWrapAround", 2, 3, kHuge / 2, 1 << 20,
             "a buffer of 1048576 bytes is too short for 3 rows of 9223372036854775807 bytes"},
        Case{"NoWidth", 0, 720, 5120, std::size_t{5120} * 720, "the picture's size is 0x720"},
        Case{"NegativeHeight", 1280, -1, 5120, std::size_t{5120} * 720,
             "the picture's size is 1280x-1"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
