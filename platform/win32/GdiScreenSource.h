#pragma once

#include "core/ScreenSource.h"

namespace grablet {

// Copies the primary display with GDI: a BitBlt from the screen's device context into a
// top-down device-independent bitmap of 32 bits a pixel, whose rows are the blue, green,
// red, unused layout the encoder takes. The bitmap is kept between grabs of the same size.
// Size and copy are in physical pixels at any display scaling (PhysicalPixelsScope).
class GdiScreenSource : public ScreenSource {
public:
    GdiScreenSource() = default;
    ~GdiScreenSource() override;
    GdiScreenSource(const GdiScreenSource&) = delete;
    GdiScreenSource& operator=(const GdiScreenSource&) = delete;

    [[nodiscard]] FrameView grab() override;
    void release() override;

private:
    // HDC, HBITMAP and HGDIOBJ kept as void* so that users need not include <windows.h>.
    void* memoryDc_ = nullptr;
    void* bitmap_ = nullptr;
    void* previousBitmap_ = nullptr;
    void* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace grablet
