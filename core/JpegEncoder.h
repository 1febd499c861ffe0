#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/FrameView.h"

namespace grablet {

// Baseline JFIF encoder with the fixed settings of a capture: quality 75 forced baseline,
// JFIF 1.01 density 0/1/1, Y 2x2 / Cb 1x1 / Cr 1x1, Annex K tables, accurate integer DCT,
// no restart markers, no Huffman optimisation. The pixels are handed to libjpeg-turbo in
// their BGRX layout, which gives the same stream as RGB rows without a per-pixel copy.
// The output buffer is kept between calls so that repeated captures do not reallocate.
class JpegEncoder {
public:
    JpegEncoder() = default;
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Encodes the frame; the bytes stay valid until the next encode or release. Throws
    // GrabletError carrying libjpeg's message when the codec refuses the frame.
    std::span<const std::uint8_t> encode(const FrameView& frame);

    // Frees the buffers kept between calls.
    void release();

private:
    std::vector<std::uint8_t> output_;
    std::vector<const std::uint8_t*> rows_;
};

}  // namespace grablet
