// One capture and its parts on Xvfb at 1920x1080 and 3840x2160, beside the floor: a bare
// SHM grab, a bare libjpeg-turbo encode of that frame and one plain write() of the bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "core/JpegEncoder.h"
#include "core/JpegJoinCheck.h"
#include "core/ScreenshotSaver.h"
#include "core/WorkerPool.h"
#include "platform/posix/AtomicFileSink.h"
#include "platform/x11/XcbScreenSource.h"
#include "support/RootPainter.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

namespace grablet {
namespace {

// A fresh name every call, so that no capture has to look for a free suffix.
class SteppingClock : public Clock {
public:
    ClockReading now() const override {
        const unsigned n = count_++;
        return {2026,
                12,
                16,
                4,
                static_cast<std::uint16_t>(n / 3600 % 24),
                static_cast<std::uint16_t>(n / 60 % 60),
                static_cast<std::uint16_t>(n % 60),
                0};
    }

private:
    mutable unsigned count_ = 0;
};

// One Xvfb with a desktop-like picture per size, shared by every benchmark of that size.
const std::string& Display(int width, int height) {
    static std::map<int, std::unique_ptr<test::XvfbServer>> servers;
    auto& server = servers[width];
    if (!server) {
        server = std::make_unique<test::XvfbServer>(std::vector<std::string>{
            "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24"});
        test::PaintRoot(server->display(), 0, 0, test::DesktopPicture(width, height, 1));
    }
    return server->display();
}

test::TempDir& OutputDir() {
    static test::TempDir dir;
    return dir;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

void BM_Grab(benchmark::State& state) {
    XcbScreenSource source(
        Display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    for (auto _ : state) benchmark::DoNotOptimize(source.grab().pixels);
}

void BM_Encode(benchmark::State& state) {
    XcbScreenSource source(
        Display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    const FrameView frame = source.grab();
    JpegEncoder encoder;
    std::size_t size = 0;
    for (auto _ : state) size = encoder.encode(frame).size();
    state.counters["jpeg_bytes"] = static_cast<double>(size);
}

// The program's encoder: bands on the calling thread and a helper thread for each other core.
void BM_EncodeOnCores(benchmark::State& state) {
    XcbScreenSource source(
        Display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    const FrameView frame = source.grab();
    WorkerPool pool(std::thread::hardware_concurrency() - 1);
    const JpegJoinCheck check;
    JpegEncoder encoder(pool, check);
    std::size_t size = 0;
    for (auto _ : state) size = encoder.encode(frame).size();
    state.counters["jpeg_bytes"] = static_cast<double>(size);
    state.counters["bands"] = static_cast<double>(encoder.bands());
}

// The same with a new encoder (and so a new output buffer) for every capture.
void BM_EncodeFresh(benchmark::State& state) {
    XcbScreenSource source(
        Display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    const FrameView frame = source.grab();
    for (auto _ : state) {
        JpegEncoder encoder;
        benchmark::DoNotOptimize(encoder.encode(frame).size());
    }
}

void BM_SaveScreenshot(benchmark::State& state) {
    XcbScreenSource source(
        Display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    SteppingClock clock;
    LocaleFormats formats;
    formats.shortDateFormat = "dd/mm/yyyy";
    formats.longTimeFormat = "hh:nn:ss";
    AtomicFileSink sink(state.range(2) != 0);
    // range(3): the program's encoder on every core (1) or one compressor (0).
    WorkerPool pool(state.range(3) != 0 ? std::thread::hardware_concurrency() - 1 : 0);
    const JpegJoinCheck check;
    JpegEncoder encoder(pool, check);
    ScreenshotSaver saver(source, clock, formats, sink, encoder);
    for (auto _ : state) {
        const std::string path = saver.SaveScreenshot(OutputDir().str());
        state.PauseTiming();
        RemoveFile(path);
        state.ResumeTiming();
    }
}

// The floor, written the straightforward way.
void BM_Floor(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    xcb_connection_t* c = xcb_connect(Display(w, h).c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    const int shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    auto* pixels = static_cast<std::uint8_t*>(shmat(shmid, nullptr, 0));
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    std::free(
        xcb_request_check(c, xcb_shm_attach_checked(c, seg, static_cast<std::uint32_t>(shmid), 0)));
    shmctl(shmid, IPC_RMID, nullptr);
    const std::string path = OutputDir().str() + "/floor.jpg";

    for (auto _ : state) {
        std::free(xcb_shm_get_image_reply(
            c,
            xcb_shm_get_image(c, screen->root, 0, 0, static_cast<std::uint16_t>(w),
                              static_cast<std::uint16_t>(h), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg,
                              0),
            nullptr));

        jpeg_compress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        jpeg_mem_dest(&cinfo, &out, &outSize);
        cinfo.image_width = static_cast<JDIMENSION>(w);
        cinfo.image_height = static_cast<JDIMENSION>(h);
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 75, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = pixels + static_cast<std::size_t>(cinfo.next_scanline) *
                                        static_cast<std::size_t>(w) * 4;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);

        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (::write(fd, out, outSize) != static_cast<ssize_t>(outSize))
            state.SkipWithError("write");
        ::close(fd);
        std::free(out);
        state.PauseTiming();
        RemoveFile(path);
        state.ResumeTiming();
    }
    xcb_shm_detach(c, seg);
    shmdt(pixels);
    xcb_disconnect(c);
}

// What an fsync of one capture's bytes costs on the output disk.
void BM_WriteWithFsync(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)), 0x5a);
    const std::string path = OutputDir().str() + "/sync.jpg";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            state.SkipWithError("write");
        }
        if (state.range(1) != 0) ::fdatasync(fd);
        ::close(fd);
        state.PauseTiming();
        RemoveFile(path);
        state.ResumeTiming();
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Grab)->Apply(Sizes);
BENCHMARK(BM_Encode)->Apply(Sizes);
BENCHMARK(BM_EncodeOnCores)->Apply(Sizes);
BENCHMARK(BM_EncodeFresh)->Apply(Sizes);
BENCHMARK(BM_Floor)->Apply(Sizes);
BENCHMARK(BM_SaveScreenshot)
    ->ArgsProduct({{1920}, {1080}, {0, 1}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WriteWithFsync)
    ->ArgsProduct({{400000, 1600000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace grablet

BENCHMARK_MAIN();
