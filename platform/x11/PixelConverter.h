#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace grablet {

// Brings ZPixmap pixels of a TrueColor/DirectColor visual to 8-bit BGRX. Channels narrower
// than 8 bits are widened by repeating their high bits (5-bit 0x1f becomes 0xff), wider
// ones keep their top 8 bits.
class PixelConverter {
public:
    PixelConverter(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                   std::uint32_t blueMask, bool msbFirst);

    // True when the pixels already are BGRX in memory and can be used as they are.
    [[nodiscard]] bool isBgrx() const { return identity_; }
    // True when the layout is one this class can read (8, 16, 24 or 32 bits a pixel).
    [[nodiscard]] bool supported() const { return supported_; }

    // Converts `height` rows of `width` pixels; `dst` receives width * 4 bytes a row.
    void convert(const std::uint8_t* src, std::size_t srcStride, int width, int height,
                 std::uint8_t* dst) const;

private:
    struct Channel {
        int shift = 0;
        int bits = 0;
    };
    [[nodiscard]] std::uint32_t toBgrx(std::uint32_t pixel) const;
    [[nodiscard]] std::uint32_t read(const std::uint8_t* p) const;

    int bytesPerPixel_;
    bool msbFirst_;
    bool identity_ = false;
    bool supported_ = false;
    std::array<Channel, 3> channels_{};  // red, green, blue
    std::array<std::array<std::uint8_t, 256>, 9> widen_{};
    std::vector<std::uint32_t> lut_;  // every pixel value, for 8 and 16 bits a pixel
};

}  // namespace grablet
