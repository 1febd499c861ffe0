#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win32/GdiScreenSource.h"
#include "platform/win32/PhysicalPixelsScope.h"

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

// The thread DPI-unaware for the test's life, as the program's own thread is (Wine starts a
// program without a manifest per-monitor aware).
class UnawareThread {
public:
    UnawareThread() : previous_(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE)) {}
    ~UnawareThread() { SetThreadDpiAwarenessContext(previous_); }
    UnawareThread(const UnawareThread&) = delete;
    UnawareThread& operator=(const UnawareThread&) = delete;

private:
    DPI_AWARENESS_CONTEXT previous_;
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
    // Run again with the prefix set to 144 dots an inch (150 %), the size must stay the
    // physical one. Wine gives every thread physical sizes, so this shows that nothing here
    // scales; what Windows does to a DPI-unaware thread is PhysicalPixelsScope's business.
    if (const char* dpi = std::getenv("GRABLET_EXPECTED_DPI")) {
        HDC dc = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), std::atoi(dpi));
        ReleaseDC(nullptr, dc);
    }
    const UnawareThread unaware;
    const DPI_AWARENESS_CONTEXT before = GetThreadDpiAwarenessContext();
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
    // The thread is DPI-unaware again after each grab, as the program's windows are.
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(), before));
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_UNAWARE);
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

// Version 2 where Windows has it; Wine 8 refuses it (SetThreadDpiAwarenessContext returns
// NULL), and the scope then takes version 1, which reports physical sizes alike.
bool PerMonitorAware() {
    const DPI_AWARENESS_CONTEXT now = GetThreadDpiAwarenessContext();
    return AreDpiAwarenessContextsEqual(now, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
           AreDpiAwarenessContextsEqual(now, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

TEST(PhysicalPixelsScopeTest, PerMonitorInsideAndTheOldAwarenessAfter) {
    const UnawareThread unaware;
    const DPI_AWARENESS_CONTEXT before = GetThreadDpiAwarenessContext();
    ASSERT_EQ(GetAwarenessFromDpiAwarenessContext(before), DPI_AWARENESS_UNAWARE);
    {
        const PhysicalPixelsScope scope;
        EXPECT_TRUE(scope.active());
        EXPECT_TRUE(PerMonitorAware());
        {
            // Nested, as a grab inside a caller's scope would be: the caller's stays.
            const PhysicalPixelsScope inner;
            EXPECT_TRUE(inner.active());
        }
        EXPECT_TRUE(PerMonitorAware());
    }
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(), before));
}

}  // namespace
}  // namespace grablet
