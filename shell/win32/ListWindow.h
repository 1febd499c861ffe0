#pragma once

#include <windows.h>

namespace grablet {

// The list window (window class `Tslist`): created hidden with its layout, never shown,
// read or changed. It is kept because the program has always created it: window automation
// that enumerates the program's top-level windows finds it.
class ListWindow {
public:
    ListWindow(HINSTANCE instance, HWND owner);
    ~ListWindow();
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_ = nullptr;
};

}  // namespace grablet
