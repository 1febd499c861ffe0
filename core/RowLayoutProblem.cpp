#include "core/RowLayoutProblem.h"

#include <limits>

namespace grablet {

std::string RowLayoutProblem(int width, int height, std::size_t bytesPerPixel, std::size_t stride,
                             std::size_t bufferBytes) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0 || bytesPerPixel == 0) {
        return "the picture's size is " + size;
    }
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (w > kMax / bytesPerPixel) return "the picture's size is " + size;
    const std::size_t row = w * bytesPerPixel;
    if (stride < row) {
        return "rows of " + std::to_string(stride) + " bytes are too short for " +
               std::to_string(width) + " pixels of " + std::to_string(bytesPerPixel) + " bytes";
    }
    if (h - 1 > (kMax - row) / stride || (h - 1) * stride + row > bufferBytes) {
        return "a buffer of " + std::to_string(bufferBytes) + " bytes is too short for " +
               std::to_string(height) + " rows of " + std::to_string(stride) + " bytes";
    }
    return {};
}

}  // namespace grablet
