#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/EntropyTable.h"
#include "core/FrameView.h"

namespace grablet {

class JpegJoinCheck;
class WorkerPool;

// Baseline JFIF encoder with the fixed settings of a capture: quality 75 forced baseline,
// JFIF 1.01 density 0/1/1, Y 2x2 / Cb 1x1 / Cr 1x1, Annex K tables, accurate integer DCT,
// no restart markers, no Huffman optimisation. The pixels are handed to libjpeg-turbo in
// their BGRX layout, which gives the same stream as RGB rows without a per-pixel copy.
//
// With a pool of threads the frame is cut into bands of whole MCU rows (two for each of its
// threads and the calling one, so that the join of finished bands overlaps the encoding of
// the others), each
// encoded by its own compressor, and the bands' data is joined into exactly the bytes one
// compressor writes (JpegScanJoin). The join is used only when JpegJoinCheck allows it;
// otherwise, and on one core, frames are encoded by one compressor.
//
// The buffers are kept between calls so that repeated captures do not reallocate.
class JpegEncoder {
public:
    JpegEncoder();
    // Two bands for each pool thread and the calling thread; one compressor when the pool
    // has no threads.
    JpegEncoder(WorkerPool& pool, const JpegJoinCheck& check);
    // `bands` bands when more than 1 (a frame never gets more bands than MCU rows).
    JpegEncoder(WorkerPool& pool, std::size_t bands, const JpegJoinCheck& check);
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Encodes the frame; the bytes stay valid until the next encode or release. Throws
    // GrabletError carrying libjpeg's message when the codec refuses the frame.
    std::span<const std::uint8_t> encode(const FrameView& frame);

    // Frees the buffers kept between calls.
    void release();

    // How many bands a frame is cut into (1: one compressor).
    [[nodiscard]] std::size_t bands() const { return bands_; }
    // Why bands were asked for but refused; empty otherwise. For the program to say once.
    [[nodiscard]] const std::string& refusal() const { return refusal_; }
    // Frames the join could not account for, encoded again by one compressor (never
    // expected; counted so that tests see the join itself at work).
    [[nodiscard]] std::size_t wholeAgain() const { return wholeAgain_; }

private:
    struct RowFeed;
    struct BandSet;

    std::span<const std::uint8_t> encodeWhole(const FrameView& frame);
    std::span<const std::uint8_t> encodeBands(const FrameView& frame);

    WorkerPool* pool_ = nullptr;
    std::size_t bands_ = 1;
    EntropyTable table_ = EntropyTable::Unknown;
    std::string refusal_;
    std::size_t wholeAgain_ = 0;
    std::vector<std::uint8_t> output_;
    std::unique_ptr<RowFeed> wholeFeed_;
    std::unique_ptr<BandSet> bandSet_;
};

}  // namespace grablet
