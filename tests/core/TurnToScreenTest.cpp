#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/TurnToScreen.h"

namespace grablet {
namespace {

// The panel's buffer, 3 x 2 pixels named by letters, rows padded to 16 bytes:
//   a b c
//   d e f
// (with y-inverted rows, memory holds them bottom-up, so the buffer read top first is
// "def/abc").
struct Case {
    const char* name;
    int transform;
    bool yInvert;
    // The picture as the user sees it, rows joined by '/'.
    const char* screen;
};

std::vector<std::uint8_t> Panel() {
    const char* rows[] = {"abc", "def"};
    std::vector<std::uint8_t> bytes(std::size_t{16} * 2, 0xee);
    for (std::size_t y = 0; y < 2; ++y) {
        for (std::size_t x = 0; x < 3; ++x) {
            for (std::size_t k = 0; k < 3; ++k) {
                bytes[16 * y + 4 * x + k] = static_cast<std::uint8_t>(rows[y][x]);
            }
            bytes[16 * y + 4 * x + 3] = 0;
        }
    }
    return bytes;
}

std::string Letters(const FrameView& frame) {
    std::string text;
    for (int y = 0; y < frame.height; ++y) {
        if (y > 0) text += '/';
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = row + std::size_t{4} * static_cast<std::size_t>(x);
            // A pixel keeps its four bytes together: blue, green, red, unused.
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == 0) << "pixel " << x << "," << y;
            text += static_cast<char>(p[0]);
        }
    }
    return text;
}

class TurnToScreenTest : public testing::TestWithParam<Case> {};

TEST_P(TurnToScreenTest, ShowsWhatTheMonitorShows) {
    const Case& c = GetParam();
    const std::vector<std::uint8_t> panel = Panel();
    const FrameView buffer{panel.data(), 3, 2, 16};
    std::vector<std::uint8_t> out;
    const FrameView screen = TurnToScreen(buffer, c.transform, c.yInvert, out);
    EXPECT_EQ(Letters(screen), c.screen);
    // Turned rows are packed; an upright buffer comes back as it is (below).
    if (screen.pixels != panel.data()) {
        EXPECT_EQ(screen.stride, static_cast<std::size_t>(screen.width) * 4);
    }
}

// Wayland's transforms: the panel holds the picture turned anticlockwise by the number's
// quarters (4 to 7: mirrored across the vertical axis first), so the screen is the buffer
// turned back.
INSTANTIATE_TEST_SUITE_P(
    Transforms, TurnToScreenTest,
    testing::Values(Case{"Normal", 0, false, "abc/def"}, Case{"Turned90", 1, false, "da/eb/fc"},
                    Case{"Turned180", 2, false, "fed/cba"}, Case{"Turned270", 3, false, "cf/be/ad"},
                    Case{"Flipped", 4, false, "cba/fed"}, Case{"Flipped90", 5, false, "ad/be/cf"},
                    Case{"Flipped180", 6, false, "def/abc"},
                    Case{"Flipped270", 7, false, "fc/eb/da"},
                    Case{"NormalYInverted", 0, true, "def/abc"},
                    Case{"Turned90YInverted", 1, true, "ad/be/cf"},
                    Case{"Turned180YInverted", 2, true, "cba/fed"},
                    Case{"Flipped180YInverted", 6, true, "abc/def"},
                    Case{"UnknownIsUpright", 9, false, "abc/def"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(TurnToScreenTest, HandsAnUprightBufferOnAsItIs) {
    const std::vector<std::uint8_t> panel = Panel();
    const FrameView buffer{panel.data(), 3, 2, 16};
    std::vector<std::uint8_t> out;
    const FrameView screen = TurnToScreen(buffer, 0, false, out);
    EXPECT_EQ(screen.pixels, panel.data());
    EXPECT_EQ(screen.stride, 16u);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace grablet
