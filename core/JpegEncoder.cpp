#include "core/JpegEncoder.h"

#include <cstddef>
#include <cstdio>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "core/GrabletError.h"

namespace grablet {

namespace {

constexpr int kQuality = 75;
constexpr std::size_t kInitialOutputSize = std::size_t{256} * 1024;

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

}  // namespace

std::span<const std::uint8_t> JpegEncoder::encode(const FrameView& frame) {
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 ||
        frame.stride < static_cast<std::size_t>(frame.width) * 4) {
        throw GrabletError("JPEG encoding failed: empty or malformed frame");
    }
    Compressor c;
    VectorDestination dest;
    dest.buffer = &output_;
    dest.pub.init_destination = &VectorDestination::init;
    dest.pub.empty_output_buffer = &VectorDestination::grow;
    dest.pub.term_destination = &VectorDestination::term;
    c.cinfo.dest = &dest.pub;

    c.cinfo.image_width = static_cast<JDIMENSION>(frame.width);
    c.cinfo.image_height = static_cast<JDIMENSION>(frame.height);
    c.cinfo.input_components = 4;
    c.cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, kQuality, TRUE);
    // Stated rather than inherited from the defaults, so that a change of library defaults
    // cannot alter the stream.
    c.cinfo.dct_method = JDCT_ISLOW;
    c.cinfo.optimize_coding = FALSE;
    c.cinfo.arith_code = FALSE;
    c.cinfo.smoothing_factor = 0;
    c.cinfo.restart_interval = 0;
    c.cinfo.restart_in_rows = 0;
    c.cinfo.write_JFIF_header = TRUE;
    c.cinfo.JFIF_major_version = 1;
    c.cinfo.JFIF_minor_version = 1;
    c.cinfo.density_unit = 0;
    c.cinfo.X_density = 1;
    c.cinfo.Y_density = 1;
    c.cinfo.write_Adobe_marker = FALSE;
    c.cinfo.comp_info[0].h_samp_factor = 2;
    c.cinfo.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) {
        c.cinfo.comp_info[i].h_samp_factor = 1;
        c.cinfo.comp_info[i].v_samp_factor = 1;
    }

    rows_.resize(static_cast<std::size_t>(frame.height));
    for (std::size_t y = 0; y < rows_.size(); ++y) {
        rows_[y] = frame.pixels + y * frame.stride;
    }

    jpeg_start_compress(&c.cinfo, TRUE);
    // libjpeg never writes through the row pointers; JSAMPARRAY merely lacks the const.
    auto** rows = const_cast<JSAMPARRAY>(reinterpret_cast<const JSAMPLE* const*>(rows_.data()));
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        const JDIMENSION done = c.cinfo.next_scanline;
        if (jpeg_write_scanlines(&c.cinfo, rows + done, c.cinfo.image_height - done) == 0) {
            throw GrabletError("JPEG encoding failed: the encoder accepted no rows");
        }
    }
    jpeg_finish_compress(&c.cinfo);
    return {output_.data(), dest.used};
}

void JpegEncoder::release() {
    std::vector<std::uint8_t>().swap(output_);
    std::vector<const std::uint8_t*>().swap(rows_);
}

}  // namespace grablet
