#pragma once

#include <windows.h>

#include <exception>
#include <functional>

namespace grablet {

// The application object: the hidden owner window, the message loop, the terminate request
// and the one exception handler with its error dialog.
class Win32Application {
public:
    // Menu commands arriving at the owner window (the tray menu's items).
    using CommandHandler = std::function<void(WORD id)>;
    // Takes the program's windows down (timer stopped, tray icon removed) before an end at once.
    using Teardown = std::function<void()>;

    static constexpr int kUncaughtExitCode = 217;

    explicit Win32Application(HINSTANCE instance);
    ~Win32Application();
    Win32Application(const Win32Application&) = delete;
    Win32Application& operator=(const Win32Application&) = delete;

    [[nodiscard]] HWND window() const { return window_; }
    void setMainWindow(HWND mainWindow) { mainWindow_ = mainWindow; }
    void setCommandHandler(CommandHandler handler) { onCommand_ = std::move(handler); }
    void setTeardown(Teardown teardown) { teardown_ = std::move(teardown); }

    // Passes of the loop until the terminated flag is set.
    void run();
    // Sets the terminated flag and releases OLE; the loop ends after its current pass.
    void terminate();
    [[nodiscard]] bool terminated() const { return terminated_; }

    // Runs a handler body; whatever it throws goes to the exception handler, never through
    // the system's dispatch frames.
    template <class Body>
    void guarded(Body&& body) noexcept {
        try {
            body();
        } catch (...) {
            handleException(std::current_exception());
        }
    }

    // The exception handler of the loop.
    void handleException(std::exception_ptr error) noexcept;
    // An exception outside the loop: reported like one inside, then the caller ends with 217.
    void handleUncaught(std::exception_ptr error) noexcept;

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Shows the error dialog; returns whether the user chose OK.
    bool showErrorDialog(const std::exception& error);
    [[noreturn]] void endAtOnce();
    void closeErrorDialog();

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND mainWindow_ = nullptr;
    HWND errorDialog_ = nullptr;
    CommandHandler onCommand_;
    Teardown teardown_;
    bool oleInitialised_ = false;
    bool terminated_ = false;
    bool initialised_ = false;
    bool handling_ = false;
    bool messagesOff_ = false;
    bool halting_ = false;
};

}  // namespace grablet
