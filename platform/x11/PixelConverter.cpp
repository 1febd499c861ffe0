#include "platform/x11/PixelConverter.h"

#include <bit>

namespace grablet {

namespace {

// Repeats the n-bit value v until 8 bits are filled.
std::uint8_t Widen(std::uint32_t v, int n) {
    std::uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << n) | v;
        filled += n;
    }
    return static_cast<std::uint8_t>(out >> (filled - 8));
}

// Writes 0x00RRGGBB as the bytes blue, green, red, 0 whatever the host's byte order.
void Store(std::uint8_t* d, std::uint32_t v) {
    d[0] = static_cast<std::uint8_t>(v);
    d[1] = static_cast<std::uint8_t>(v >> 8);
    d[2] = static_cast<std::uint8_t>(v >> 16);
    d[3] = 0;
}

}  // namespace

PixelConverter::PixelConverter(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                               std::uint32_t blueMask, bool msbFirst)
    : bytesPerPixel_(bitsPerPixel / 8), msbFirst_(msbFirst) {
    const std::array<std::uint32_t, 3> masks{redMask, greenMask, blueMask};
    supported_ =
        bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint32_t m = masks[i];
        if (m == 0) {
            supported_ = false;
            continue;
        }
        channels_[i].shift = std::countr_zero(m);
        channels_[i].bits = std::popcount(m);
        // A mask with holes is not a channel this code can read.
        if ((m >> channels_[i].shift) != (std::uint32_t{1} << channels_[i].bits) - 1u ||
            channels_[i].bits > 16) {
            supported_ = false;
        }
    }
    for (int n = 1; n <= 8; ++n) {
        for (std::uint32_t v = 0; v < (1u << n); ++v) widen_[n][v] = Widen(v, n);
    }
    identity_ = supported_ && bitsPerPixel == 32 && !msbFirst && redMask == 0xff0000u &&
                greenMask == 0xff00u && blueMask == 0xffu;
    if (supported_ && bitsPerPixel <= 16) {
        lut_.resize(std::size_t{1} << bitsPerPixel);
        for (std::uint32_t p = 0; p < lut_.size(); ++p) lut_[p] = toBgrx(p);
    }
}

std::uint32_t PixelConverter::toBgrx(std::uint32_t pixel) const {
    std::uint32_t out = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const Channel& c = channels_[i];
        const std::uint32_t v = (pixel >> c.shift) & ((std::uint32_t{1} << c.bits) - 1u);
        const std::uint32_t byte = c.bits >= 8 ? v >> (c.bits - 8) : widen_[c.bits][v];
        out |= byte << (16 - 8 * i);
    }
    return out;
}

std::uint32_t PixelConverter::read(const std::uint8_t* p) const {
    std::uint32_t v = 0;
    for (int b = 0; b < bytesPerPixel_; ++b) {
        const int at = msbFirst_ ? b : bytesPerPixel_ - 1 - b;
        v = (v << 8) | p[at];
    }
    return v;
}

void PixelConverter::convert(const std::uint8_t* src, std::size_t srcStride, int width, int height,
                             std::uint8_t* dst) const {
    const std::size_t w = static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * srcStride;
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * w * 4;
        if (!lut_.empty()) {
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint32_t bgrx =
                    lut_[read(s + x * static_cast<std::size_t>(bytesPerPixel_))];
                Store(d + x * 4, bgrx);
            }
        } else {
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint32_t bgrx =
                    toBgrx(read(s + x * static_cast<std::size_t>(bytesPerPixel_)));
                Store(d + x * 4, bgrx);
            }
        }
    }
}

}  // namespace grablet
