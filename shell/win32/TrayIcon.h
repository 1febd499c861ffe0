#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

namespace grablet {

// The notification-area icon with its menu: menu on the right button's release, removed
// when destroyed. The icon comes back by itself: when the shell refuses it at start (the
// taskbar is not up yet at log-on) it is offered again every few seconds, and when the
// shell restarts ("TaskbarCreated", which every top-level window receives) it is added anew.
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
    // A notification balloon from the icon (information style), which does not block; held
    // back until the icon is there. Texts are UTF-8 and cut to the balloon's size.
    void showNotice(const char* title, const char* text);
    [[nodiscard]] bool shown() const { return added_; }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void add();
    void popup();

    HWND menuOwner_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    HMENU menu_ = nullptr;
    UINT taskbarCreated_ = 0;
    bool added_ = false;
    bool removed_ = false;
    // A notice waiting for the icon: title and text.
    std::optional<std::pair<std::string, std::string>> notice_;
};

}  // namespace grablet
