/*
 * Runs single pixels in various colour layouts through PixelConverter and compares the result with
 * the blue, green, red bytes the encoder needs. Each Format row supplies the constructor
 * arguments, the stored bytes and the expected output, and the parameterised test builds a small
 * padded image from it. A separate test covers layouts that must be reported as unsupported. Every
 * conversion asks supported() first, because the remaining checks mean nothing for a refused
 * layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/x11/PixelConverter.h"

namespace grablet {
namespace {

struct Format {
    const char* name;
    int bpp;
    std::uint32_t r, g, b;
    bool msb;
    std::vector<std::uint8_t> pixel;  // one pixel as the server stores it
    // Just the first three bytes are compared, so a row may leave out the fourth.
    std::vector<std::uint8_t> bgrx;   // what the encoder must see
    // True for the layout that already is BGRX in memory; the same masks with msb set are not,
    // since the bytes then lie in reverse.
    bool identity;
    friend void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }
};

class PixelConverterFormats : public ::testing::TestWithParam<Format> {};

TEST_P(PixelConverterFormats, ConvertsToEightBitBgrx) {
    const Format& f = GetParam();
    PixelConverter conv(f.bpp, f.r, f.g, f.b, f.msb);
    ASSERT_TRUE(conv.supported());
    EXPECT_EQ(conv.isBgrx(), f.identity);
    // Two rows of two pixels with row padding, second pixel of each row the test pixel.
    const std::size_t bytes = f.pixel.size();
    // The three padding bytes make the stride differ from the pixel width. For 24-bit pixels it is
    // 9, so the second row's test pixel starts at 9 + 3 = 12, and a converter that ignored the
    // stride would read it from the wrong place.
    const std::size_t stride = 2 * bytes + 3;
    std::vector<std::uint8_t> src(stride * 2, 0);
    for (int row = 0; row < 2; ++row) {
        std::copy(f.pixel.begin(), f.pixel.end(),
                  src.begin() + static_cast<long>(row * stride + bytes));
    }
    // The filler is not zero, so a black pixel that was never written fails the check below.
    std::vector<std::uint8_t> dst(16, 0xAA);
    conv.convert(src.data(), stride, 2, 2, dst.data());
    for (int row = 0; row < 2; ++row) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * 8;
        const std::vector<std::uint8_t> got(dst.begin() + at + 4, dst.begin() + at + 7);
        EXPECT_EQ(got, std::vector<std::uint8_t>(f.bgrx.begin(), f.bgrx.begin() + 3));
        EXPECT_EQ(dst[static_cast<std::size_t>(row * 8)], 0) << "black pixel";
    }
}

// With msb set, {4, 3, 2, 1} reads as 0x04030201, so red is 3, green 2 and blue 1. Rgb30 reads as
// 0x200003ff: red is 0x200, and dropping its two low bits gives 0x80.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelConverterFormats,
    ::testing::Values(
        // 5-6-5, little-endian: r=0x1f, g=0x20, b=0x00 -> 0xff, 0x82, 0x00
        Format{
            "Rgb565", 16, 0xf800, 0x07e0, 0x001f, false, {0x00, 0xfc}, {0x00, 0x82, 0xff}, false},
        Format{"Rgb565White",
               16,
               0xf800,
               0x07e0,
               0x001f,
               false,
               {0xff, 0xff},
               {0xff, 0xff, 0xff},
               false},
        Format{
            "Rgb565Msb", 16, 0xf800, 0x07e0, 0x001f, true, {0xfc, 0x00}, {0x00, 0x82, 0xff}, false},
        // 5-5-5: r=0x10 -> 0x84, g=0x01 -> 0x08, b=0x1f -> 0xff
        Format{
            "Rgb555", 16, 0x7c00, 0x03e0, 0x001f, false, {0x3f, 0x40}, {0xff, 0x08, 0x84}, false},
        Format{"Bgrx32", 32, 0xff0000, 0xff00, 0xff, false, {1, 2, 3, 4}, {1, 2, 3}, true},
        Format{"Xrgb32Msb", 32, 0xff0000, 0xff00, 0xff, true, {4, 3, 2, 1}, {1, 2, 3}, false},
        Format{"Rgbx32", 32, 0xff, 0xff00, 0xff0000, false, {1, 2, 3, 4}, {3, 2, 1}, false},
        Format{"Packed24", 24, 0xff0000, 0xff00, 0xff, false, {1, 2, 3}, {1, 2, 3}, false},
        // 3-3-2 true colour: r=7 -> 0xff, g=2 -> 0x49, b=1 -> 0x55
        Format{"Rgb332", 8, 0xe0, 0x1c, 0x03, false, {0xe9}, {0x55, 0x49, 0xff}, false},
        // 10-bit channels keep their top 8 bits.
        Format{"Rgb30",
               32,
               0x3ff00000,
               0xffc00,
               0x3ff,
               false,
               {0xff, 0x03, 0x00, 0x20},
               {0xff, 0x00, 0x80},
               false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PixelConverter, RejectsLayoutsItCannotRead) {
    EXPECT_FALSE(PixelConverter(32, 0, 0, 0, false).supported());                 // no masks
    // These masks are contiguous and do not overlap, which leaves the pixel size as the reason for
    // refusal.
    EXPECT_FALSE(PixelConverter(4, 0x8, 0x6, 0x1, false).supported());            // 4 bits a pixel
    EXPECT_FALSE(PixelConverter(16, 0xf0f0, 0x0f00, 0x000f, false).supported());  // holed mask
}

}  // namespace
}  // namespace grablet
