#pragma once

#include <array>
#include <cstdint>

namespace grablet {

// One Huffman table as a JPEG DHT segment states it: how many codes of each length 1–16
// (counts[0] is unused) and the symbols in code order.
struct HuffmanTable {
    std::array<std::uint8_t, 17> counts{};
    std::array<std::uint8_t, 256> symbols{};
};

}  // namespace grablet
