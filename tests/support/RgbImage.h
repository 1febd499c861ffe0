#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grablet::test {

// Tightly packed 8-bit RGB pixels, rows top first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    [[nodiscard]] const std::uint8_t* at(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)) *
                                3;
    }
};

}  // namespace grablet::test
