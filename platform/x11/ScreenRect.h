#pragma once

#include <cstdint>

namespace grablet {

// A rectangle in root window coordinates.
struct ScreenRect {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

}  // namespace grablet
