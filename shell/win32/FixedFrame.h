#pragma once

#include <windows.h>

#include "core/WindowLayout.h"

namespace grablet {

// A top-level window whose client area never changes size: the outer size that gives that
// client area with the window's frame style, and the limits that keep it there. The size is
// worked out at each use, since frame metrics follow the system's settings.
class FixedFrame {
public:
    constexpr FixedFrame(WindowLayout::Size client, DWORD style, DWORD exStyle)
        : client_(client), style_(style), exStyle_(exStyle) {}

    [[nodiscard]] POINT size() const {
        RECT frame{0, 0, client_.width, client_.height};
        AdjustWindowRectEx(&frame, style_, FALSE, exStyle_);
        return {frame.right - frame.left, frame.bottom - frame.top};
    }

    // The answer to WM_GETMINMAXINFO: minimum and maximum both the fixed size, so no border
    // drag or maximize changes it.
    void limit(LPARAM minMaxInfo) const {
        auto* limits = reinterpret_cast<MINMAXINFO*>(minMaxInfo);
        const POINT fixed = size();
        limits->ptMinTrackSize = fixed;
        limits->ptMaxTrackSize = fixed;
        limits->ptMaxSize = fixed;
    }

private:
    WindowLayout::Size client_;
    DWORD style_;
    DWORD exStyle_;
};

}  // namespace grablet
