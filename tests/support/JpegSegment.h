#pragma once

#include <cstddef>
#include <cstdint>

namespace grablet::test {

// One marker segment of a JPEG stream. `length` is the segment's own length field (0 for
// markers without one); `offset` points at the 0xFF of the marker. The entropy-coded data
// after SOS appears as marker 0 with its byte count in `length`.
struct JpegSegment {
    std::uint8_t marker = 0;
    std::size_t length = 0;
    std::size_t offset = 0;
};

}  // namespace grablet::test
