#include <gtest/gtest.h>
#include <wayland-client-protocol.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ScreenReadError.h"
#include "platform/wayland/ShmScreenFrame.h"

namespace grablet {
namespace {

// What a compositor may describe that must be refused before any buffer is made (so no
// compositor is needed: the buffer would be made on the wl_shm passed, here none).
struct Case {
    const char* name;
    std::uint32_t format;
    int width;
    int height;
    std::size_t stride;
    const char* message;
};

class ShmScreenFrameTest : public testing::TestWithParam<Case> {};

TEST_P(ShmScreenFrameTest, RefusesWhatItCannotReadBeforeAnyBufferIsMade) {
    const Case& c = GetParam();
    ShmScreenFrame frame;
    try {
        (void)frame.prepare(nullptr, c.format, c.width, c.height, c.stride);
        FAIL() << "a buffer for " << c.name;
    } catch (const ScreenReadError& e) {
        EXPECT_EQ(std::string(e.what()), std::string("Unable to read the screen: ") + c.message);
    }
    EXPECT_EQ(frame.buffersMade(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, ShmScreenFrameTest,
    testing::Values(
        Case{"StrideShorterThanARow", WL_SHM_FORMAT_XRGB8888, 1280, 720, std::size_t{1280} * 4 - 4,
             "the compositor described an unusable picture: rows of 5116 bytes are too short "
             "for 1280 pixels of 4 bytes"},
        Case{"StrideOfOnePixel", WL_SHM_FORMAT_ABGR8888, 1280, 720, 4,
             "the compositor described an unusable picture: rows of 4 bytes are too short for "
             "1280 pixels of 4 bytes"},
        Case{"NoStride", WL_SHM_FORMAT_XRGB8888, 1280, 720, 0,
             "the compositor described an unusable picture: rows of 0 bytes are too short for "
             "1280 pixels of 4 bytes"},
        Case{"UnknownFormat", WL_SHM_FORMAT_RGB565, 1280, 720, std::size_t{1280} * 2,
             "unsupported pixel format 0x36314752"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
