#pragma once

#include <windows.h>

namespace grablet {

// The notification-area icon with its menu: added once, menu on the right
// button's release, removed when destroyed.
class TrayIcon {
public:
    // Command identifiers of the menu's items, delivered as WM_COMMAND to `menuOwner`.
    static constexpr WORD kStartItem = 101;
    static constexpr WORD kExitItem = 102;

    TrayIcon(HINSTANCE instance, HWND menuOwner);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Caption of the menu's first item, the capture switch.
    void setSwitchCaption(const char* utf8);
    // Takes the icon out of the notification area now (also done on destruction).
    void remove();

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void popup();

    HWND menuOwner_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    HMENU menu_ = nullptr;
    bool added_ = false;
};

}  // namespace grablet
