// Writes the JPEG encoding of one deterministic BGRX frame to standard output. Built for
// both Linux and Windows so that the two encoders' bytes can be compared.
#include <cstdint>
#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "core/JpegEncoder.h"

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
    grablet::JpegEncoder encoder;
    const auto bytes = encoder.encode({pixels.data(), kWidth, kHeight, kStride});
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
