// The multi-core encoder against one compressor on the same frames, interleaved: each round
// encodes every frame with both, in alternating order, and the figure is the median of the
// rounds' ratios (single / multi), so that load from elsewhere hits both alike.
//   usage: grablet_encoder_bench [ROUNDS] [HELPERS] [BANDS]   (defaults 21, the program's
//   own count: one for each CPU this process may use beyond the calling thread's, and the
//   encoder's own band count; BANDS with HELPERS 0 shows what banding and the join cost on
//   one thread). Under `taskset` both encoders run on the CPUs it leaves (bench/cpus.sh).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/JpegEncoder.h"
#include "core/JpegJoinCheck.h"
#include "core/WorkerPool.h"
#include "platform/posix/ReadCpuAllowance.h"
#include "support/RootPainter.h"

namespace {

using grablet::FrameView;
using grablet::JpegEncoder;

struct Frame {
    std::string name;
    int width;
    int height;
    std::vector<std::uint8_t> bgrx;
};

Frame Desktop(int w, int h) {
    const grablet::test::RgbImage rgb = grablet::test::DesktopPicture(w, h, 1);
    Frame f{"desktop " + std::to_string(w) + "x" + std::to_string(h), w, h, {}};
    f.bgrx.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * static_cast<std::size_t>(h); ++i) {
        f.bgrx[i * 4] = rgb.rgb[i * 3 + 2];
        f.bgrx[i * 4 + 1] = rgb.rgb[i * 3 + 1];
        f.bgrx[i * 4 + 2] = rgb.rgb[i * 3];
    }
    return f;
}

// Smooth shapes of every scale with grain, as a photograph has.
Frame Photo(int w, int h) {
    Frame f{"photo   " + std::to_string(w) + "x" + std::to_string(h), w, h, {}};
    f.bgrx.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::mt19937 gen(5);
    std::size_t at = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double u = x * 6.0 / w;
            const double v = y * 6.0 / h;
            const double base = std::sin(u * 1.3 + v) * std::cos(v * 2.1 - u * 0.4);
            const double fine = std::sin(u * 37.0 + std::sin(v * 23.0)) * 0.25;
            const int grain = static_cast<int>(gen() % 17) - 8;
            for (int c = 0; c < 3; ++c) {
                const double value = 128 + 90 * base * (c == 0 ? 1.0 : 0.6 + 0.2 * c) + 30 * fine;
                f.bgrx[at++] = static_cast<std::uint8_t>(
                    std::clamp(static_cast<int>(value) + grain + c * 10, 0, 255));
            }
            f.bgrx[at++] = 0;
        }
    }
    return f;
}

double Milliseconds(JpegEncoder& encoder, const FrameView& view, std::size_t& bytes) {
    const auto start = std::chrono::steady_clock::now();
    bytes = encoder.encode(view).size();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2]))
                                      : grablet::ReadCpuAllowance().encoderHelpers();
    const auto bands = argc > 3 ? static_cast<std::size_t>(std::atoi(argv[3])) : 0;
    grablet::WorkerPool pool(threads);
    const grablet::JpegJoinCheck check;
    JpegEncoder multi = bands > 0 ? JpegEncoder(pool, bands, check) : JpegEncoder(pool, check);
    JpegEncoder single;
    std::printf("%u helper threads, %zu bands%s%s; %d rounds\n", threads, multi.bands(),
                multi.refusal().empty() ? "" : ": ", multi.refusal().c_str(), rounds);
    std::vector<Frame> frames;
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        frames.push_back(Desktop(w, h));
        frames.push_back(Photo(w, h));
    }
    for (const Frame& f : frames) {
        const FrameView view{f.bgrx.data(), f.width, f.height,
                             static_cast<std::size_t>(f.width) * 4};
        std::size_t singleBytes = 0;
        std::size_t multiBytes = 0;
        // Warm-up: buffers sized, pages touched.
        (void)Milliseconds(single, view, singleBytes);
        (void)Milliseconds(multi, view, multiBytes);
        const std::vector<std::uint8_t> expected(single.encode(view).begin(),
                                                 single.encode(view).end());
        const auto joined = multi.encode(view);
        const bool same = joined.size() == expected.size() &&
                          std::memcmp(joined.data(), expected.data(), expected.size()) == 0;
        std::vector<double> singleMs;
        std::vector<double> multiMs;
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r) {
            double s = 0;
            double m = 0;
            if (r % 2 == 0) {
                s = Milliseconds(single, view, singleBytes);
                m = Milliseconds(multi, view, multiBytes);
            } else {
                m = Milliseconds(multi, view, multiBytes);
                s = Milliseconds(single, view, singleBytes);
            }
            singleMs.push_back(s);
            multiMs.push_back(m);
            ratios.push_back(s / m);
        }
        std::printf("%-20s %8zu bytes %s  single %6.2f ms  multi %6.2f ms  speed-up x%.2f\n",
                    f.name.c_str(), singleBytes, same ? "identical" : "DIFFERENT", Median(singleMs),
                    Median(multiMs), Median(ratios));
    }
    return 0;
}
