#pragma once

#include <windows.h>

namespace grablet {

// The list window `slist`: created hidden with its layout, never shown, read or changed.
class Slist {
public:
    Slist(HINSTANCE instance, HWND owner);
    ~Slist();
    Slist(const Slist&) = delete;
    Slist& operator=(const Slist&) = delete;

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_ = nullptr;
};

}  // namespace grablet
