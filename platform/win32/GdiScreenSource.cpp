#include "platform/win32/GdiScreenSource.h"

#include <windows.h>

#include <string>

#include "core/ScreenReadError.h"
#include "platform/win32/PhysicalPixelsScope.h"

namespace grablet {

namespace {

constexpr int kBitsPerPixel = 32;

// Gives the screen context back on every path.
class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    [[nodiscard]] HDC get() const { return dc_; }

private:
    HDC dc_;
};

}  // namespace

GdiScreenSource::~GdiScreenSource() { release(); }

void GdiScreenSource::release() {
    if (memoryDc_ != nullptr) {
        SelectObject(static_cast<HDC>(memoryDc_), static_cast<HGDIOBJ>(previousBitmap_));
        DeleteDC(static_cast<HDC>(memoryDc_));
    }
    if (bitmap_ != nullptr) DeleteObject(static_cast<HGDIOBJ>(bitmap_));
    memoryDc_ = bitmap_ = previousBitmap_ = bits_ = nullptr;
    width_ = height_ = 0;
}

FrameView GdiScreenSource::grab() {
    // The size query, the screen's device context and the copy all in physical pixels.
    const PhysicalPixelsScope physical;
    ScreenDc screen;
    if (screen.get() == nullptr) {
        throw ScreenReadError("no screen device context");
    }
    int width = 0;
    int height = 0;
    if (!physical.active()) {
        // Before Windows 10 version 1607: the device's own size is physical for everyone.
        width = GetDeviceCaps(screen.get(), DESKTOPHORZRES);
        height = GetDeviceCaps(screen.get(), DESKTOPVERTRES);
    }
    if (width <= 0 || height <= 0) {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    if (width <= 0 || height <= 0) {
        throw ScreenReadError("the screen has no size");
    }
    const int depth = GetDeviceCaps(screen.get(), BITSPIXEL) * GetDeviceCaps(screen.get(), PLANES);
    // A palette screen's colours depend on a palette the copy does not see.
    if (depth < 15) {
        throw ScreenReadError("unsupported pixel format (depth " + std::to_string(depth) + ")");
    }

    if (bitmap_ == nullptr || width != width_ || height != height_) {
        release();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // negative: rows stored top first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = kBitsPerPixel;
        info.bmiHeader.biCompression = BI_RGB;
        HDC memory = CreateCompatibleDC(screen.get());
        if (memory == nullptr) {
            throw ScreenReadError("no memory device context");
        }
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr || bits == nullptr) {
            DeleteDC(memory);
            throw ScreenReadError("out of memory for the bitmap");
        }
        memoryDc_ = memory;
        bitmap_ = bitmap;
        previousBitmap_ = SelectObject(memory, bitmap);
        bits_ = bits;
        width_ = width;
        height_ = height;
    }

    if (!BitBlt(static_cast<HDC>(memoryDc_), 0, 0, width, height, screen.get(), 0, 0, SRCCOPY)) {
        throw ScreenReadError("the copy failed");
    }
    // The copy may still be queued in GDI's batch; the pixels are read directly next.
    GdiFlush();

    FrameView frame;
    frame.pixels = static_cast<const std::uint8_t*>(bits_);
    frame.width = width;
    frame.height = height;
    frame.stride = static_cast<std::size_t>(width) * 4;
    return frame;
}

}  // namespace grablet
