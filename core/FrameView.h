#pragma once

#include <cstddef>
#include <cstdint>

namespace grablet {

class FrameRows;

// Pixels of one screen copy: rows top first, 4 bytes a pixel in blue, green, red, unused
// order (8 bits a channel), `stride` bytes from one row to the next. The bytes belong to
// the ScreenSource that produced them and stay valid until its next grab or release.
//
// A source may instead leave `pixels` null and hand the rows out through `rows`, copied as
// they are read (the same lifetime); `stride` is then width × 4.
struct FrameView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    const FrameRows* rows = nullptr;
};

}  // namespace grablet
