#include "support/JpegCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace grablet::test {

std::vector<JpegSegment> ParseJpegSegments(std::span<const std::uint8_t> jpeg) {
    std::vector<JpegSegment> out;
    std::size_t i = 0;
    const auto need = [&](std::size_t n) {
        if (i + n > jpeg.size()) throw std::runtime_error("truncated JPEG stream");
    };
    while (i < jpeg.size()) {
        need(2);
        if (jpeg[i] != 0xFF) throw std::runtime_error("expected a marker");
        const std::uint8_t marker = jpeg[i + 1];
        JpegSegment seg{marker, 0, i};
        if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7)) {
            out.push_back(seg);
            i += 2;
            continue;
        }
        need(4);
        seg.length = static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3];
        need(2 + seg.length);
        out.push_back(seg);
        i += 2 + seg.length;
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed zero
            // nor a restart marker.
            const std::size_t start = i;
            while (i + 1 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] != 0 &&
                                            (jpeg[i + 1] < 0xD0 || jpeg[i + 1] > 0xD7))) {
                ++i;
            }
            out.push_back({0, i - start, start});
        }
    }
    return out;
}

RgbImage DecodeJpeg(std::span<const std::uint8_t> jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = [](j_common_ptr c) {
        char text[JMSG_LENGTH_MAX];
        (*c->err->format_message)(c, text);
        throw std::runtime_error(text);
    };
    jpeg_create_decompress(&cinfo);
    RgbImage img;
    try {
        jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        img.width = static_cast<int>(cinfo.output_width);
        img.height = static_cast<int>(cinfo.output_height);
        img.rgb.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) *
                       3);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = img.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) *
                                                static_cast<std::size_t>(img.width) * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    jpeg_destroy_decompress(&cinfo);
    return img;
}

std::vector<std::uint8_t> EncodeRgbReference(const RgbImage& image) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buf, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* row = const_cast<JSAMPLE*>(image.at(0, static_cast<int>(cinfo.next_scanline)));
        if (jpeg_write_scanlines(&cinfo, &row, 1) == 0) break;
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buf, buf + size);
    std::free(buf);
    return out;
}

double Psnr(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height) throw std::runtime_error("size mismatch");
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - double(b.rgb[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.rgb.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace grablet::test
