#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/FrameRows.h"
#include "core/FrameView.h"
#include "support/RgbImage.h"

namespace grablet::test {

// A frame's BGRX pixels as red, green, blue, rows top first: the form the screen's ground
// truth (xwd, grim's PPM) is compared in.
inline RgbImage FrameToRgb(const FrameView& f) {
    RgbImage image;
    image.width = f.width;
    image.height = f.height;
    image.rgb.reserve(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) * 3);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(f.width) * 4);
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t* p = row.data();
        if (f.rows != nullptr) {
            f.rows->copyRows(y, 1, row.data());
        } else {
            p = f.pixels + static_cast<std::size_t>(y) * f.stride;
        }
        for (int x = 0; x < f.width; ++x, p += 4) {
            image.rgb.insert(image.rgb.end(), {p[2], p[1], p[0]});
        }
    }
    return image;
}

}  // namespace grablet::test
