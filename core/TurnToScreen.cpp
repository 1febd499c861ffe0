#include "core/TurnToScreen.h"

#include <cstddef>
#include <cstring>

namespace grablet {

namespace {

// Where the screen's pixel (x, y) lies in the panel's buffer: sx = xx*x + xy*y + x0 and
// sy = yx*x + yy*y + y0, for a screen of `width` x `height`.
struct Mapping {
    long xx, xy, x0;
    long yx, yy, y0;
};

Mapping MappingFor(int transform, long width, long height) {
    switch (transform) {
        case 1:  // the panel holds the picture turned a quarter anticlockwise
            return {0, 1, 0, -1, 0, width - 1};
        case 2:
            return {-1, 0, width - 1, 0, -1, height - 1};
        case 3:
            return {0, -1, height - 1, 1, 0, 0};
        case 4:  // mirrored across the vertical axis
            return {-1, 0, width - 1, 0, 1, 0};
        case 5:
            return {0, 1, 0, 1, 0, 0};
        case 6:
            return {1, 0, 0, 0, -1, height - 1};
        case 7:
            return {0, -1, height - 1, -1, 0, width - 1};
        default:
            return {1, 0, 0, 0, 1, 0};
    }
}

// Outside 0 to 7 counts as upright.
bool Upright(int transform) { return transform < 1 || transform > 7; }

}  // namespace

bool TurnsNothing(int transform, bool yInvert) { return Upright(transform) && !yInvert; }

FrameView TurnToScreen(const FrameView& buffer, int transform, bool yInvert,
                       std::vector<std::uint8_t>& out) {
    if (TurnsNothing(transform, yInvert)) return buffer;
    const bool upright = Upright(transform);
    const bool quarter = !upright && transform % 2 == 1;
    const int width = quarter ? buffer.height : buffer.width;
    const int height = quarter ? buffer.width : buffer.height;
    const Mapping m = MappingFor(upright ? 0 : transform, width, height);

    // Rows bottom-up: the buffer's row r is the memory's row (height - 1 - r).
    const auto stride = static_cast<long>(buffer.stride);
    const long rowStep = yInvert ? -stride : stride;
    const std::uint8_t* firstRow =
        yInvert ? buffer.pixels + static_cast<long>(buffer.height - 1) * stride : buffer.pixels;

    const std::size_t outStride = static_cast<std::size_t>(width) * 4;
    out.resize(outStride * static_cast<std::size_t>(height));
    const long stepX = m.xx * 4 + m.yx * rowStep;
    for (int y = 0; y < height; ++y) {
        const long sx = m.xy * y + m.x0;
        const long sy = m.yy * y + m.y0;
        const std::uint8_t* in = firstRow + sy * rowStep + sx * 4;
        std::uint8_t* to = out.data() + static_cast<std::size_t>(y) * outStride;
        for (int x = 0; x < width; ++x, in += stepX, to += 4) std::memcpy(to, in, 4);
    }
    return {out.data(), width, height, outStride};
}

}  // namespace grablet
