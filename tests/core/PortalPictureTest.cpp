#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PortalPicture.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    int pictureWidth;
    int pictureHeight;
    std::vector<OutputGeometry> outputs;
    PictureRect expected;
};

class PortalPictureTest : public testing::TestWithParam<Case> {};

TEST_P(PortalPictureTest, FindsThePrimaryMonitor) {
    const Case& c = GetParam();
    EXPECT_EQ(PortalPicture(c.pictureWidth, c.pictureHeight, c.outputs), c.expected);
}

constexpr bool kPrimary = true;

INSTANTIATE_TEST_SUITE_P(
    Cases, PortalPictureTest,
    testing::Values(
        Case{"OneOutputAtOrigin", 1280, 720, {{0, 0, 1280, 720}}, {0, 0, 1280, 720}},
        Case{"PrimaryFlagOnTheSecond",
             2080,
             720,
             {{0, 0, 1280, 720}, {1280, 0, 800, 600, kPrimary}},
             {1280, 0, 800, 600}},
        Case{"NoFlagTakesTheOutputAtOrigin",
             2080,
             720,
             {{1280, 0, 800, 600}, {0, 0, 1280, 720}},
             {0, 0, 1280, 720}},
        Case{"NegativeOrigin",
             2080,
             720,
             {{-800, 0, 800, 600}, {0, 0, 1280, 720}},
             {800, 0, 1280, 720}},
        Case{"OutputAbove",
             1280,
             1440,
             {{0, -720, 1280, 720}, {0, 0, 1280, 720}},
             {0, 720, 1280, 720}},
        Case{"NoneAtOriginTakesTheFirst",
             2080,
             820,
             {{-800, -100, 800, 600}, {0, 100, 1280, 720}},
             {0, 0, 800, 600}},
        Case{"ScaleTwo", 2560, 1440, {{0, 0, 1280, 720}}, {0, 0, 2560, 1440}},
        Case{"ScaleTwoPrimaryOnTheRight",
             5120,
             1440,
             {{0, 0, 1280, 720}, {1280, 0, 1280, 720, kPrimary}},
             {2560, 0, 2560, 1440}},
        // grim renders the whole layout at the highest scale, so the scale 1 monitor is
        // magnified in the picture too.
        Case{"MixedScalesPrimaryAtScaleTwo",
             6400,
             2160,
             {{0, 0, 1920, 1080}, {1920, 0, 1280, 720, kPrimary}},
             {3840, 0, 2560, 1440}},
        Case{"MixedScalesPrimaryAtScaleOne",
             6400,
             2160,
             {{0, 0, 1920, 1080, kPrimary}, {1920, 0, 1280, 720}},
             {0, 0, 3840, 2160}},
        // 2560x1440 at scale 1.5 is 1706 logical pixels wide; grim truncates 3412 * 1.5.
        Case{"FractionalScale",
             5118,
             1440,
             {{0, 0, 1706, 960}, {1706, 0, 1706, 960, kPrimary}},
             {2559, 0, 2559, 1440}},
        Case{"ClippedToThePicture",
             400,
             150,
             {{0, 0, 400, 100}, {0, 100, 400, 100, kPrimary}},
             {0, 100, 400, 50}},
        Case{"OutsideThePictureIsEmpty",
             400,
             100,
             {{0, 0, 400, 100}, {0, 100, 400, 100, kPrimary}},
             {0, 100, 400, 0}},
        Case{"NoOutputsTakesTheWholePicture", 640, 480, {}, {0, 0, 640, 480}},
        Case{"OutputsWithoutAreaAreIgnored",
             640,
             480,
             {{0, 0, 0, 0, kPrimary}, {0, 0, 640, 480}},
             {0, 0, 640, 480}},
        Case{"FirstFlaggedWins",
             2560,
             720,
             {{0, 0, 1280, 720}, {1280, 0, 640, 720, kPrimary}, {1920, 0, 640, 720, kPrimary}},
             {1280, 0, 640, 720}}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(PortalPictureEmptyTest, EmptyRectIsEmpty) {
    EXPECT_TRUE(PortalPicture(400, 100, {{0, 0, 400, 100}, {0, 100, 400, 100, kPrimary}}).empty());
    EXPECT_FALSE(PortalPicture(400, 100, {{0, 0, 400, 100}}).empty());
}

}  // namespace
}  // namespace grablet
