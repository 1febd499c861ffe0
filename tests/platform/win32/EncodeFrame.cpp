// Writes the JPEG encoding of one deterministic BGRX frame to standard output. Built for
// both Linux and Windows so that the two encoders' bytes can be compared. The frame goes
// through the multi-core encoder (bands on a helper thread and this one), which must give
// the single-thread bytes; the exit status is 1 otherwise.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "core/JpegEncoder.h"
#include "core/JpegJoinCheck.h"
#include "core/WorkerPool.h"

int main() {
#ifdef _WIN32
    // Text mode would turn every 0x0A into 0x0D 0x0A.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Odd sizes: partial MCUs on both edges. Smooth areas, sharp edges and noise-like texture.
    constexpr int kWidth = 641;
    constexpr int kHeight = 359;
    constexpr std::size_t kStride = kWidth * 4 + 12;
    std::vector<std::uint8_t> pixels(kStride * kHeight);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            std::uint8_t* p = pixels.data() + static_cast<std::size_t>(y) * kStride + x * 4;
            p[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
            p[1] = static_cast<std::uint8_t>(((x / 16 + y / 16) % 2) ? 230 : 20);
            p[2] = static_cast<std::uint8_t>(y < kHeight / 2 ? y : (noise >> 24));
            p[3] = static_cast<std::uint8_t>(noise >> 16);
        }
    }
    const grablet::FrameView frame{pixels.data(), kWidth, kHeight, kStride};
    grablet::JpegEncoder single;
    const auto alone = single.encode(frame);
    grablet::WorkerPool helper(1);
    const grablet::JpegJoinCheck check;
    grablet::JpegEncoder encoder(helper, check);
    const auto bytes = encoder.encode(frame);
    if (encoder.bands() != 4 || encoder.wholeAgain() != 0 || bytes.size() != alone.size() ||
        std::memcmp(bytes.data(), alone.data(), alone.size()) != 0) {
        std::fprintf(stderr, "banded encoding differs from one compressor's (%zu bands) %s\n",
                     encoder.bands(), encoder.refusal().c_str());
        return 1;
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
