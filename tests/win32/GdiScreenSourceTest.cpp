#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win32/GdiScreenSource.h"

namespace grablet {
namespace {

// Needs a display: CTest runs this binary through with-xvfb.sh, which starts Xvfb with the
// size given in GRABLET_EXPECTED_SCREEN ("<width>x<height>").
constexpr COLORREF kPaint = RGB(30, 144, 255);

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(window, message, w, l);
}

// A top-most borderless window at the screen's top-left corner filled with kPaint.
class PaintedWindow {
public:
    PaintedWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainWindow;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = CreateSolidBrush(kPaint);
        wc.lpszClassName = L"GrabletPaintedWindow";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                  200, 100, nullptr, nullptr, wc.hInstance, nullptr);
        UpdateWindow(window_);
    }
    ~PaintedWindow() { DestroyWindow(window_); }
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;
    [[nodiscard]] HWND get() const { return window_; }

private:
    HWND window_;
};

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(GdiScreenSourceTest, CopiesTheWholePrimaryScreenAsTopDownBgrx) {
    const char* expected = std::getenv("GRABLET_EXPECTED_SCREEN");
    ASSERT_NE(expected, nullptr) << "run through with-xvfb.sh";
    int width = 0;
    int height = 0;
    ASSERT_EQ(std::sscanf(expected, "%dx%d", &width, &height), 2);

    PaintedWindow painted;
    ASSERT_NE(painted.get(), nullptr);
    GdiScreenSource screen;
    FrameView frame;
    // The X server maps and paints the window asynchronously; wait until the copy shows it
    // (bounded by tries, the assertion is on the pixels only).
    bool seen = false;
    for (int attempt = 0; attempt < 100 && !seen; ++attempt) {
        PumpMessages();
        frame = screen.grab();
        const std::uint8_t* p = frame.pixels + 50 * frame.stride + 100 * 4;
        seen = p[0] == GetBValue(kPaint) && p[1] == GetGValue(kPaint) && p[2] == GetRValue(kPaint);
        if (!seen) Sleep(50);
    }
    EXPECT_TRUE(seen) << "the painted window never appeared in the copy";
    EXPECT_EQ(frame.width, width);
    EXPECT_EQ(frame.height, height);
    EXPECT_EQ(frame.stride, static_cast<std::size_t>(width) * 4);
    // Rows run top first: the window's corner pixel is row 0.
    EXPECT_EQ(frame.pixels[2], GetRValue(kPaint));
    EXPECT_EQ(frame.pixels[1], GetGValue(kPaint));
    EXPECT_EQ(frame.pixels[0], GetBValue(kPaint));
    // Below the window is not the window's colour.
    const std::uint8_t* below = frame.pixels + 150 * frame.stride + 100 * 4;
    EXPECT_FALSE(below[0] == GetBValue(kPaint) && below[1] == GetGValue(kPaint) &&
                 below[2] == GetRValue(kPaint));

    // A release gives the bitmap back; the next grab builds a new one of the same size.
    screen.release();
    const FrameView again = screen.grab();
    EXPECT_EQ(again.width, width);
    EXPECT_EQ(again.height, height);
}

}  // namespace
}  // namespace grablet
