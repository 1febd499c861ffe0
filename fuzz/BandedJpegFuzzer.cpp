// libFuzzer target for the banded encoder: any frame (size, stride, contents from the
// input) cut into any number of bands must come out as exactly the bytes of one
// compressor, and through the join itself, not through its fallback to one compressor;
// and so must the same frame handed out row by row, as a server's shared-memory file is.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/FrameView.h"
#include "core/JpegEncoder.h"
#include "core/JpegJoinCheck.h"
#include "core/WorkerPool.h"
#include "support/CopiedFrameRows.h"

namespace {

constexpr std::size_t kMostBands = 12;

// Kept across inputs: the pool's threads and one encoder (and its self-check) per count.
struct Encoders {
    grablet::WorkerPool pool{2};
    grablet::JpegJoinCheck check;
    std::array<std::unique_ptr<grablet::JpegEncoder>, kMostBands + 1> banded;
    grablet::JpegEncoder single;

    grablet::JpegEncoder& withBands(std::size_t bands) {
        auto& encoder = banded[bands];
        if (!encoder) {
            encoder = std::make_unique<grablet::JpegEncoder>(pool, bands, check);
            if (encoder->bands() != bands) {
                std::abort();
            }
        }
        return *encoder;
    }
};

std::uint8_t Take(const std::uint8_t*& data, std::size_t& size) {
    if (size == 0) {
        return 0;
    }
    --size;
    return *data++;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Encoders encoders;
    const int width = 1 + (Take(data, size) | (Take(data, size) & 0x1) << 8);
    const int height = 1 + (Take(data, size) | (Take(data, size) & 0x1) << 8);
    const std::size_t bands = 2 + Take(data, size) % (kMostBands - 1);
    const std::size_t pad = Take(data, size) % 9;
    // How the input becomes pixels: as they come, as a 2x2 checker of two of its colours
    // (the last coefficient of every block), or mostly white (runs of 1-bits, 0xFF bytes).
    const int style = Take(data, size) % 3;
    const std::size_t stride = static_cast<std::size_t>(width) * 4 + pad;
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t in = size > 0 ? data[i % size] : static_cast<std::uint8_t>(i);
        const std::size_t x = (i % stride) / 4;
        const std::size_t y = i / stride;
        switch (style) {
            case 0:
                pixels[i] = in;
                break;
            case 1:
                pixels[i] = ((x / 2 + y / 2) % 2 == 0) ? in : static_cast<std::uint8_t>(~in);
                break;
            default:
                pixels[i] = in < 32 ? in : 255;
                break;
        }
    }
    const grablet::FrameView frame{pixels.data(), width, height, stride};
    const auto expected = encoders.single.encode(frame);
    grablet::JpegEncoder& banded = encoders.withBands(bands);
    const grablet::test::CopiedFrameRows rows(frame);
    for (const grablet::FrameView& given : {frame, rows.view()}) {
        const auto joined = banded.encode(given);
        if (joined.size() != expected.size() ||
            std::memcmp(joined.data(), expected.data(), expected.size()) != 0 ||
            banded.wholeAgain() != 0) {
            std::abort();
        }
    }
    return 0;
}
