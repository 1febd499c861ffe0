#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/EntropyTable.h"
#include "core/FrameView.h"

namespace grablet {

// Decides once, at start-up, whether frames may be encoded in bands and joined: only with a
// libjpeg the join has been proven on, and only when the banded encoder gives the
// single-thread bytes for a few built-in pictures made to be hard for the join (1-bits at
// the ends of bands, stuffed bytes, a last coefficient set in every block, edge blocks).
class JpegJoinCheck {
public:
    using Encode = std::function<std::vector<std::uint8_t>(const FrameView&)>;

    // The libjpeg this program runs with, against its own single-thread encoder.
    JpegJoinCheck();
    // A library known by its copyright message and its single-thread encoder.
    JpegJoinCheck(std::string library, Encode reference);

    // Empty when `banded` may be used; otherwise why not, in words for stderr.
    [[nodiscard]] std::string refusal(const Encode& banded) const;

    // The layout of that library's entropy encoder table, for the banded encoder to reach
    // the Huffman coder by.
    [[nodiscard]] EntropyTable table() const { return table_; }

private:
    std::string library_;
    EntropyTable table_;
    Encode reference_;
};

}  // namespace grablet
