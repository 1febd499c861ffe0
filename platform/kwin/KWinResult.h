#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace grablet {

// What one read of KWin's screen ends with: the pixels, or why there are none. The helper
// thread hands it to the thread that asked through a HandOver.
struct KWinResult {
    // KWin will not serve this program at all (not just this once).
    bool refused = false;
    std::string reason;  // why there are no pixels
    // Rows of 32-bit blue, green, red, unused pixels, `stride` bytes apart.
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};

}  // namespace grablet
