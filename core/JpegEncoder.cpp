#include "core/JpegEncoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "core/FrameRows.h"
#include "core/GrabletError.h"
#include "core/JpegBandRecord.h"
#include "core/JpegJoinCheck.h"
#include "core/JpegScanJoin.h"
#include "core/SwapEncodeMcu.h"
#include "core/WorkerPool.h"

namespace grablet {

namespace {

constexpr int kQuality = 75;
constexpr std::size_t kInitialOutputSize = std::size_t{256} * 1024;
constexpr int kMcuRows = 16;
// Rows copied at a time from a frame outside this process: one MCU row. 32 and 64 rows were
// no faster on 1080p frames, and cost more memory for every band.
constexpr std::size_t kCopyRows = 16;

static_assert(sizeof(JCOEF) == sizeof(std::int16_t), "blocks are copied as 16-bit values");

// libjpeg's default error_exit calls exit(); a failed capture must reach the caller as an
// error instead. x86-64 and aarch64 builds of libjpeg carry unwind tables, so unwinding
// through its frames is well defined there.
[[noreturn]] void throwOnError(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    throw GrabletError(std::string("JPEG encoding failed: ") + text);
}

// Warnings are not errors for a capture and the program keeps no log.
void ignoreMessage(j_common_ptr) {}

// Destination writing into a growable vector that outlives the compression object, so the
// memory of one capture serves the next.
struct VectorDestination {
    jpeg_destination_mgr pub{};
    std::vector<std::uint8_t>* buffer = nullptr;
    std::size_t used = 0;

    VectorDestination() {
        pub.init_destination = &VectorDestination::init;
        pub.empty_output_buffer = &VectorDestination::grow;
        pub.term_destination = &VectorDestination::term;
    }

    static void init(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
        if (self->buffer->size() < kInitialOutputSize) {
            self->buffer->resize(kInitialOutputSize);
        }
        self->pub.next_output_byte = self->buffer->data();
        self->pub.free_in_buffer = self->buffer->size();
        self->used = 0;
    }

    static boolean grow(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
        // libjpeg calls this only when the whole buffer is full, whatever free_in_buffer says.
        const std::size_t full = self->buffer->size();
        self->buffer->resize(full * 2);
        self->pub.next_output_byte = self->buffer->data() + full;
        self->pub.free_in_buffer = self->buffer->size() - full;
        return TRUE;
    }

    static void term(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
        self->used = self->buffer->size() - self->pub.free_in_buffer;
    }
};

// Owns the compression object so that it is destroyed on every path.
struct Compressor {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};

    Compressor() {
        cinfo.err = jpeg_std_error(&err);
        err.error_exit = throwOnError;
        err.output_message = ignoreMessage;
        jpeg_create_compress(&cinfo);
    }
    ~Compressor() { jpeg_destroy_compress(&cinfo); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

void Configure(jpeg_compress_struct& cinfo, VectorDestination& dest, int width, int height) {
    cinfo.dest = &dest.pub;
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    // Stated rather than inherited from the defaults, so that a change of library defaults
    // cannot alter the stream.
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = FALSE;
    cinfo.arith_code = FALSE;
    cinfo.smoothing_factor = 0;
    cinfo.restart_interval = 0;
    cinfo.restart_in_rows = 0;
    cinfo.write_JFIF_header = TRUE;
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 1;
    cinfo.density_unit = 0;
    cinfo.X_density = 1;
    cinfo.Y_density = 1;
    cinfo.write_Adobe_marker = FALSE;
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
}

// Feeds rows until libjpeg has `count` more of them. libjpeg never writes through the row
// pointers; JSAMPARRAY merely lacks the const.
void WriteRows(jpeg_compress_struct& cinfo, const std::uint8_t* const* rows, JDIMENSION count) {
    auto** samples = const_cast<JSAMPARRAY>(reinterpret_cast<const JSAMPLE* const*>(rows));
    for (JDIMENSION done = 0; done < count;) {
        const JDIMENSION taken = jpeg_write_scanlines(&cinfo, samples + done, count - done);
        if (taken == 0) {
            throw GrabletError("JPEG encoding failed: the encoder accepted no rows");
        }
        done += taken;
    }
}

HuffmanTable TableOf(const JHUFF_TBL* table) {
    HuffmanTable out;
    std::copy(std::begin(table->bits), std::end(table->bits), out.counts.begin());
    std::copy(std::begin(table->huffval), std::end(table->huffval), out.symbols.begin());
    return out;
}

}  // namespace

// Hands one compressor the rows from `top` on: pointers into the frame, or, for a frame given
// out through FrameRows, kCopyRows at a time copied into a buffer kept with the compressor
// (small enough to stay in the cache libjpeg then reads it from).
struct JpegEncoder::RowFeed {
    std::vector<const std::uint8_t*> pointers;
    std::vector<std::uint8_t> copy;

    void write(jpeg_compress_struct& cinfo, const FrameView& frame, int top) {
        const auto first = static_cast<std::size_t>(top);
        const std::size_t count = cinfo.image_height;
        if (frame.rows == nullptr) {
            pointers.resize(count);
            for (std::size_t y = 0; y < count; ++y) {
                pointers[y] = frame.pixels + (first + y) * frame.stride;
            }
            WriteRows(cinfo, pointers.data(), cinfo.image_height);
            return;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
        copy.resize(rowBytes * kCopyRows);
        pointers.resize(kCopyRows);
        for (std::size_t y = 0; y < kCopyRows; ++y) {
            pointers[y] = copy.data() + y * rowBytes;
        }
        for (std::size_t y = 0; y < count; y += kCopyRows) {
            const std::size_t n = std::min(kCopyRows, count - y);
            frame.rows->copyRows(static_cast<int>(first + y), static_cast<int>(n), copy.data());
            WriteRows(cinfo, pointers.data(), static_cast<JDIMENSION>(n));
        }
    }
};

// One compressor a band, kept with its buffer from capture to capture.
struct JpegEncoder::BandSet {
    struct Band {
        Compressor compressor;
        VectorDestination dest;
        std::vector<std::uint8_t> own;
        RowFeed feed;
        JpegBandRecord record;
        EncodeMcu encodeMcu = nullptr;

        // Stands in for the Huffman coder's encode_mcu: notes what the join needs of the
        // MCUs the coder has taken (a FALSE return is a suspension; that MCU comes again).
        static boolean Record(j_compress_ptr cinfo, JBLOCKROW* blocks) {
            auto* band = static_cast<Band*>(cinfo->client_data);
            if (band->encodeMcu(cinfo, blocks) == FALSE) {
                return FALSE;
            }
            JpegBandRecord& record = band->record;
            if (record.mcus == 0) {
                for (std::size_t b = 0; b < JpegBandRecord::kBlocksPerMcu; ++b) {
                    std::memcpy(record.first[b].data(), blocks[b][0], sizeof(JBLOCK));
                }
            }
            for (std::size_t b = 0; b < JpegBandRecord::kBlocksPerMcu; ++b) {
                record.lastDc[b] = blocks[b][0][0];
            }
            std::memcpy(record.lastCr.data(), blocks[5][0], sizeof(JBLOCK));
            ++record.mcus;
            return TRUE;
        }

        void encode(const FrameView& frame, int top, int bottom, EntropyTable table) {
            jpeg_compress_struct& cinfo = compressor.cinfo;
            try {
                Configure(cinfo, dest, frame.width, bottom - top);
                cinfo.client_data = this;
                jpeg_start_compress(&cinfo, TRUE);
                if (cinfo.blocks_in_MCU != static_cast<int>(JpegBandRecord::kBlocksPerMcu)) {
                    throw JpegScanJoin::Mismatch("unexpected MCU layout");
                }
                record.mcus = 0;
                encodeMcu = SwapEncodeMcu(cinfo, table, &Band::Record);
                if (encodeMcu == nullptr) {
                    throw JpegScanJoin::Mismatch("the Huffman coder is out of reach");
                }
                feed.write(cinfo, frame, top);
                jpeg_finish_compress(&cinfo);
            } catch (...) {
                jpeg_abort_compress(&cinfo);
                throw;
            }
        }
    };

    std::vector<std::unique_ptr<Band>> bands;
};

JpegEncoder::JpegEncoder() = default;

JpegEncoder::JpegEncoder(WorkerPool& pool, const JpegJoinCheck& check)
    : JpegEncoder(pool, pool.threads() > 0 ? std::size_t{2} * (pool.threads() + 1) : 1, check) {}

JpegEncoder::JpegEncoder(WorkerPool& pool, std::size_t bands, const JpegJoinCheck& check)
    : pool_(&pool), bands_(std::max<std::size_t>(bands, 1)), table_(check.table()) {
    if (bands_ == 1) {
        return;
    }
    refusal_ = check.refusal([this](const FrameView& frame) {
        const auto bytes = encodeBands(frame);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    });
    if (!refusal_.empty()) {
        bands_ = 1;
    }
    release();
}

JpegEncoder::~JpegEncoder() = default;

std::span<const std::uint8_t> JpegEncoder::encode(const FrameView& frame) {
    if ((frame.pixels == nullptr && frame.rows == nullptr) || frame.width <= 0 ||
        frame.height <= 0 || frame.stride < static_cast<std::size_t>(frame.width) * 4) {
        throw GrabletError("JPEG encoding failed: empty or malformed frame");
    }
    if (bands_ > 1 && frame.height > kMcuRows) {
        try {
            return encodeBands(frame);
        } catch (const JpegScanJoin::Mismatch&) {
            // Never a different file: what the join cannot account for is encoded whole.
            ++wholeAgain_;
        }
    }
    return encodeWhole(frame);
}

std::span<const std::uint8_t> JpegEncoder::encodeWhole(const FrameView& frame) {
    Compressor c;
    VectorDestination dest;
    dest.buffer = &output_;
    Configure(c.cinfo, dest, frame.width, frame.height);
    if (!wholeFeed_) {
        wholeFeed_ = std::make_unique<RowFeed>();
    }
    jpeg_start_compress(&c.cinfo, TRUE);
    wholeFeed_->write(c.cinfo, frame, 0);
    jpeg_finish_compress(&c.cinfo);
    return {output_.data(), dest.used};
}

std::span<const std::uint8_t> JpegEncoder::encodeBands(const FrameView& frame) {
    const std::size_t mcuRows = (static_cast<std::size_t>(frame.height) + kMcuRows - 1) / kMcuRows;
    const std::size_t count = std::min(bands_, mcuRows);
    if (!bandSet_) {
        bandSet_ = std::make_unique<BandSet>();
    }
    auto& bands = bandSet_->bands;
    while (bands.size() < count) {
        bands.push_back(std::make_unique<BandSet::Band>());
    }
    const auto top = [&](std::size_t band) {
        return static_cast<int>(
            std::min(band * mcuRows / count * kMcuRows, static_cast<std::size_t>(frame.height)));
    };
    std::unique_ptr<JpegScanJoin> join;
    std::size_t size = 0;
    pool_->run(
        count,
        [&](std::size_t i) {
            BandSet::Band& band = *bands[i];
            // Band 0 writes straight into the output, which becomes the joined file.
            band.dest.buffer = i == 0 ? &output_ : &band.own;
            band.encode(frame, top(i), i + 1 == count ? frame.height : top(i + 1), table_);
        },
        [&](std::size_t i) {
            BandSet::Band& band = *bands[i];
            if (i == 0) {
                const jpeg_compress_struct& cinfo = band.compressor.cinfo;
                join = std::make_unique<JpegScanJoin>(
                    TableOf(cinfo.dc_huff_tbl_ptrs[0]), TableOf(cinfo.ac_huff_tbl_ptrs[0]),
                    TableOf(cinfo.dc_huff_tbl_ptrs[1]), TableOf(cinfo.ac_huff_tbl_ptrs[1]));
                join->begin(output_, band.dest.used, frame.height, band.record);
            } else {
                join->append({band.own.data(), band.dest.used}, bands[i - 1]->record, band.record);
            }
            if (i + 1 == count) {
                size = join->finish();
            }
        });
    return {output_.data(), size};
}

void JpegEncoder::release() {
    std::vector<std::uint8_t>().swap(output_);
    wholeFeed_.reset();
    bandSet_.reset();
}

}  // namespace grablet
