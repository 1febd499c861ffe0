#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ChoosePrimary.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    std::vector<OutputGeometry> outputs;
    std::optional<std::size_t> primary;
};

class ChoosePrimaryTest : public testing::TestWithParam<Case> {};

TEST_P(ChoosePrimaryTest, FlagThenOriginThenFirst) {
    const Case& c = GetParam();
    EXPECT_EQ(ChoosePrimary(c.outputs), c.primary);
}

constexpr bool kFlag = true;
// Wayland's numbers for a quarter turn and for a mirrored half turn.
constexpr int kQuarterTurn = 1;
constexpr int kMirroredHalfTurn = 6;

INSTANTIATE_TEST_SUITE_P(
    Cases, ChoosePrimaryTest,
    testing::Values(
        Case{"NoOutputs", {}, std::nullopt},
        Case{"FlagWinsOverTheOrigin", {{0, 0, 1920, 1080}, {1920, 0, 1280, 720, kFlag}}, 1},
        Case{"NoFlagTakesTheOrigin", {{1920, 0, 1280, 720}, {0, 0, 1920, 1080}}, 1},
        Case{"NoFlagNoOriginTakesTheFirst",
             {{100, 50, 800, 600}, {900, 50, 800, 600}, {-800, 0, 800, 600}},
             0},
        Case{"TwoFlaggedTakesTheFirstFlagged",
             {{0, 0, 1280, 720}, {1280, 0, 640, 720, kFlag}, {1920, 0, 640, 720, kFlag}},
             1},
        // A monitor left of or above the origin: the one at (0,0) still is the origin.
        Case{"NegativeCoordinatesKeepTheOrigin",
             {{-1920, -200, 1920, 1080}, {0, 0, 1280, 1024}, {1280, -1024, 1280, 1024}},
             1},
        Case{"AllNegativeTakesTheFirst", {{-1280, -720, 1280, 720}, {-2560, 0, 1280, 720}}, 0},
        // A turned monitor reports its turned rectangle; the turn itself decides nothing.
        Case{"RotatedAtTheOrigin",
             {{1080, 0, 1920, 1080}, {0, 0, 1080, 1920, false, 1, "DP-2", kQuarterTurn}},
             1},
        Case{"RotatedAndFlagged",
             {{0, 0, 1920, 1080}, {1920, 0, 1080, 1920, kFlag, 1, "DP-2", kMirroredHalfTurn}},
             1},
        Case{"WithoutAreaNeverChosen",
             {{0, 0, 0, 0, kFlag}, {0, 0, 0, 1080}, {640, 0, 640, 480}},
             2},
        Case{"NoneWithAnArea", {{0, 0, 0, 0, kFlag}, {10, 10, 0, 0}}, std::nullopt}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
