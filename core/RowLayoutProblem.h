#pragma once

#include <cstddef>
#include <string>

namespace grablet {

// Whether `height` rows of `width` pixels of `bytesPerPixel` bytes, `stride` bytes from one
// row's start to the next, fit in `bufferBytes`: the check before a buffer another process
// described is read. Empty when they fit; else why not, in words for the error message (a
// stride shorter than a row, a buffer shorter than its rows, a size of nothing). The last
// row needs only its pixels, not a whole stride.
std::string RowLayoutProblem(int width, int height, std::size_t bytesPerPixel, std::size_t stride,
                             std::size_t bufferBytes);

}  // namespace grablet
