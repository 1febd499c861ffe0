#pragma once

#include <windows.h>

#include <memory>

#include "core/CaptureSwitch.h"
#include "core/PrintKeySetting.h"
#include "core/SnippingToolNotice.h"
#include "platform/win32/Win32FileSink.h"
#include "shell/win32/FolderChooser.h"
#include "shell/win32/TrayIcon.h"

namespace grablet {

class Win32Application;

// The main window (window class `Tmainform`): the screenshot folder with its chooser, the
// capture switch and its 10 ms tick timer, which runs while the switch needs ticks; it owns
// the tray icon, which it adds while it is built.
class MainWindow {
public:
    MainWindow(HINSTANCE instance, Win32Application& application, CaptureSwitch& capture,
               Win32FileSink& sink, const PrintKeySetting& printKeySetting);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    [[nodiscard]] HWND window() const { return window_; }
    // Stops the timer and takes the tray icon away: what destroying the window does, for an
    // end at once from inside a handler.
    void teardown();
    // A click on one of the window's buttons or on a tray menu item.
    void command(WORD id);
    // The key state saw Print go down or up.
    void keyChanged();

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void createControls(HINSTANCE instance);
    // The switch: the start button and the tray menu's first item.
    void toggleCapture();
    void chooseFolder();
    // One tick of the switch, then the timer as the switch now needs it.
    void tick();
    // Starts or stops the timer as CaptureSwitch::ticksNeeded() says.
    void followSwitch();

    Win32Application& application_;
    CaptureSwitch& capture_;
    Win32FileSink& sink_;
    SnippingToolNotice snippingNotice_;
    HWND window_ = nullptr;
    HWND folderField_ = nullptr;
    HWND startButton_ = nullptr;
    FolderChooser folderChooser_;
    std::unique_ptr<TrayIcon> trayIcon_;
    bool captureTimerOn_ = false;
};

}  // namespace grablet
