// Holds a direct copy source for bench/wlr-screencopy.py: WlrScreencopySource, or with --ext
// ExtImageCopySource. The grab (and the program's JPEG encode) timed in-process, or the armed
// source held idle so its wake-ups can be counted.
//
//   wlr_grab_probe [--ext] DISPLAY grab N [GAP_MS]   one untimed grab, then N lines
//                                                    "GRAB_MS ENCODE_MS", each grab after a
//                                                    random pause of up to GAP_MS
//   wlr_grab_probe [--ext] DISPLAY hold              one grab, "armed", then nothing until a
//                                                    signal
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "core/JpegEncoder.h"
#include "platform/wayland/ExtImageCopySource.h"
#include "platform/wayland/WlrScreencopySource.h"

namespace {

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const bool ext = argc > 1 && std::string(argv[1]) == "--ext";
    if (ext) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s [--ext] DISPLAY grab N | [--ext] DISPLAY hold\n", argv[0]);
        return 2;
    }
    try {
        std::unique_ptr<grablet::ScreenSource> made;
        if (ext) {
            made = std::make_unique<grablet::ExtImageCopySource>(argv[1]);
        } else {
            made = std::make_unique<grablet::WlrScreencopySource>(argv[1]);
        }
        grablet::ScreenSource& source = *made;
        grablet::JpegEncoder encoder;
        (void)encoder.encode(source.grab());
        if (std::string(argv[2]) == "hold") {
            std::printf("armed\n");
            std::fflush(stdout);
            ::pause();
            return 0;
        }
        const int n = argc > 3 ? std::atoi(argv[3]) : 100;
        // The compositor copies at its next frame: grabs back to back would lock onto its
        // frame rhythm, where a key press lands at any moment of a frame.
        const int gap = argc > 4 ? std::atoi(argv[4]) : 0;
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pause(0, gap * 1000);
        for (int i = 0; i < n; ++i) {
            if (gap > 0) std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
            const auto t0 = std::chrono::steady_clock::now();
            const grablet::FrameView frame = source.grab();
            const auto t1 = std::chrono::steady_clock::now();
            (void)encoder.encode(frame);
            const auto t2 = std::chrono::steady_clock::now();
            std::printf("%.3f %.3f\n", Ms(t1 - t0), Ms(t2 - t1));
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
