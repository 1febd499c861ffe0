#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace grablet {

// What the join needs to know of one band's entropy-coded data, noted while its compressor
// hands each MCU to the Huffman coder: the quantised blocks of the first MCU (Y1, Y2, Y3,
// Y4, Cb, Cr; natural order, DC first), the DC values of the last one and its Cr block,
// whose codes end the band's data.
struct JpegBandRecord {
    using Block = std::array<std::int16_t, 64>;
    static constexpr std::size_t kBlocksPerMcu = 6;

    std::array<Block, kBlocksPerMcu> first{};
    std::array<std::int16_t, kBlocksPerMcu> lastDc{};
    Block lastCr{};
    std::size_t mcus = 0;
};

}  // namespace grablet
