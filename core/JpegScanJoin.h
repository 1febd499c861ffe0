#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/HuffmanTable.h"
#include "core/JpegBandRecord.h"

namespace grablet {

// Joins the files of bands of whole MCU rows, each written by its own compressor, into the
// one file a single compressor writes for the whole frame. Band 0's file is kept in place
// (its frame height made the whole one's); each later band's entropy-coded data is
// un-stuffed, bit-shifted onto the end and stuffed again. Of a later band's codes only three
// differ from the single compressor's: the DC codes of its first MCU's Y1, Cb and Cr, whose
// predictions restarted at 0 instead of following the previous band's last MCU (its Y4,
// Cb, Cr); Y2–Y4 are differences within the MCU and stay. Where each band's codes end is
// its trailing 1-bits less those its last code ends with: libjpeg pads with 1-bits, and a
// code can end in them too.
class JpegScanJoin {
public:
    // Thrown when a band's data does not add up to what its record says; the caller then
    // encodes with one compressor instead.
    class Mismatch : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Luminance (Y) and chrominance (Cb, Cr) tables, as the compressors used them.
    JpegScanJoin(const HuffmanTable& dcY, const HuffmanTable& acY, const HuffmanTable& dcC,
                 const HuffmanTable& acC);

    // `out` holds band 0's file in its first `used` bytes and receives the joined file.
    void begin(std::vector<std::uint8_t>& out, std::size_t used, int frameHeight,
               const JpegBandRecord& band0);
    // Appends the next band's entropy-coded data; `previous` is the band before it.
    void append(std::span<const std::uint8_t> bandFile, const JpegBandRecord& previous,
                const JpegBandRecord& band);
    // Pads the last byte with 1-bits and writes EOI; returns the file's size.
    std::size_t finish();

    // A table's code and code length of each symbol.
    struct Codes {
        std::array<std::uint32_t, 256> code{};
        std::array<std::uint8_t, 256> length{};
    };

private:
    void put(std::uint32_t bits, int count);
    void putWord(std::uint64_t word);
    void putDc(const Codes& table, int difference);
    void reserve(std::size_t more);

    std::array<Codes, 4> codes_;
    std::vector<std::uint8_t>* out_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t pending_ = 0;
    int pendingBits_ = 0;
};

}  // namespace grablet
