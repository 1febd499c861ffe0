#include "core/JpegJoinCheck.h"

#include <array>
#include <cstddef>
#include <exception>
#include <utility>

#include "core/JpegEncoder.h"
#include "core/SwapEncodeMcu.h"

namespace grablet {

namespace {

std::vector<std::uint8_t> EncodeAlone(const FrameView& frame) {
    JpegEncoder encoder;
    const auto bytes = encoder.encode(frame);
    return {bytes.begin(), bytes.end()};
}

// A picture of `width` x `height` in BGRX: 2x2-pixel squares of two colours far apart in
// every channel (they set the last coefficient of the chroma blocks), noise, a ramp, and a
// white area (long runs of 1-bits, stuffed bytes).
std::vector<std::uint8_t> Picture(int width, int height, std::uint32_t seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(height) * 4);
    std::uint32_t state = seed;
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525U + 1013904223U;
            const int kind = (x / 24 + y / 16) % 4;
            std::uint8_t b = 255;
            std::uint8_t g = 255;
            std::uint8_t r = 255;
            if (kind == 0) {
                const bool odd = ((x / 2) + (y / 2)) % 2 != 0;
                b = odd ? 255 : 0;
                g = odd ? 0 : 200;
                r = odd ? 40 : 255;
            } else if (kind == 1) {
                b = static_cast<std::uint8_t>(state >> 24);
                g = static_cast<std::uint8_t>(state >> 16);
                r = static_cast<std::uint8_t>(state >> 8);
            } else if (kind == 2) {
                b = static_cast<std::uint8_t>(x * 5);
                g = static_cast<std::uint8_t>(y * 3);
                r = static_cast<std::uint8_t>(x + y);
            }
            pixels[at++] = b;
            pixels[at++] = g;
            pixels[at++] = r;
            pixels[at++] = 0;
        }
    }
    return pixels;
}

}  // namespace

JpegJoinCheck::JpegJoinCheck() : JpegJoinCheck(LinkedJpegLibrary(), EncodeAlone) {}

JpegJoinCheck::JpegJoinCheck(std::string library, Encode reference)
    : library_(std::move(library)),
      table_(EntropyTableOf(library_)),
      reference_(std::move(reference)) {}

std::string JpegJoinCheck::refusal(const Encode& banded) const {
    if (table_ == EntropyTable::Unknown) {
        return "the JPEG library (\"" + library_ +
               "\") is not one the multi-core encoder was proven on";
    }
    struct Size {
        int width;
        int height;
    };
    // Edge blocks on the right and at the bottom, one MCU wide, and many MCU rows.
    constexpr std::array<Size, 3> kSizes{{{61, 203}, {16, 130}, {200, 97}}};
    std::uint32_t seed = 1;
    for (const Size size : kSizes) {
        const std::vector<std::uint8_t> pixels = Picture(size.width, size.height, seed++);
        const FrameView frame{pixels.data(), size.width, size.height,
                              static_cast<std::size_t>(size.width) * 4};
        try {
            if (banded(frame) != reference_(frame)) {
                return "the multi-core encoder's self-check gave other bytes than the "
                       "single-thread encoder";
            }
        } catch (const std::exception& error) {
            return std::string("the multi-core encoder's self-check failed: ") + error.what();
        }
    }
    return {};
}

}  // namespace grablet
