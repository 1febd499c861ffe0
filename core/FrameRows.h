#pragma once

#include <cstdint>

namespace grablet {

// Rows of a screen copy that lie outside this process's memory (a shared-memory file the
// display server filled) and are copied in only when the encoder reaches them, a few at a
// time: the whole frame then never counts towards this process's resident memory.
class FrameRows {
public:
    virtual ~FrameRows() = default;

    // Copies rows first … first + count - 1 into `out`, 4 bytes a pixel, each row right after
    // the one before it. Called from several threads at once for different rows. Throws
    // ScreenReadError when the rows cannot be read.
    virtual void copyRows(int first, int count, std::uint8_t* out) const = 0;
};

}  // namespace grablet
