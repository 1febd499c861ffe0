#pragma once

#include <windows.h>

#include <memory>

#include "core/CaptureSwitch.h"
#include "shell/win32/FolderChooser.h"
#include "shell/win32/TrayIcon.h"

namespace grablet {

class Win32Application;

// The main window `mainform`: the screenshot folder with its chooser, the capture switch
// `runp`, the key-poll timer `work`; it owns the tray icon, which it adds while it is built.
class Mainform {
public:
    static constexpr int kClientWidth = 321;
    static constexpr int kClientHeight = 161;

    Mainform(HINSTANCE instance, Win32Application& application, CaptureSwitch& capture);
    ~Mainform();
    Mainform(const Mainform&) = delete;
    Mainform& operator=(const Mainform&) = delete;

    [[nodiscard]] HWND window() const { return window_; }
    // Stops the timer and takes the tray icon away: what destroying the window does, for an
    // end at once from inside a handler.
    void teardown();
    // A click on one of the window's buttons or on a tray menu item.
    void command(WORD id);

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void createControls(HINSTANCE instance);
    // The switch operation: runpClick and popuprunpClick.
    void runpClick();
    void selectdirClick();
    void workTimer();

    Win32Application& application_;
    CaptureSwitch& capture_;
    HWND window_ = nullptr;
    HWND diradd = nullptr;
    HWND selectdir = nullptr;
    HWND runp = nullptr;
    FolderChooser sdir;
    std::unique_ptr<TrayIcon> trayi;
    bool workEnabled_ = false;
};

}  // namespace grablet
