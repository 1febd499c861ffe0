#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "core/ExceptionPolicy.h"

namespace grablet {

// The application object: the hidden owner window, the message loop, the terminate request,
// and the one exception handler carrying out ExceptionPolicy's decisions (debug output,
// error dialog, end at once).
class Win32Application {
public:
    // Menu commands arriving at the owner window (the tray menu's items).
    using CommandHandler = std::function<void(WORD id)>;
    // Takes the program's windows down (timer stopped, tray icon removed) before an end at once.
    using Teardown = std::function<void()>;
    // Told when the error dialog opens (true) and when it is answered (false).
    using ErrorShown = std::function<void(bool shown)>;

    explicit Win32Application(HINSTANCE instance);
    ~Win32Application();
    Win32Application(const Win32Application&) = delete;
    Win32Application& operator=(const Win32Application&) = delete;

    [[nodiscard]] HWND window() const { return window_; }
    void setMainWindow(HWND mainWindow) { mainWindow_ = mainWindow; }
    void setCommandHandler(CommandHandler handler) { onCommand_ = std::move(handler); }
    void setTeardown(Teardown teardown) { teardown_ = std::move(teardown); }
    void setErrorShown(ErrorShown errorShown) { errorShown_ = std::move(errorShown); }
    // Brings the open error dialog to the front and flashes it.
    void raiseErrorDialog();

    // Passes of the loop until the terminated flag is set.
    void run();
    // Sets the terminated flag and releases OLE; the loop ends after its current pass.
    void terminate();
    [[nodiscard]] bool terminated() const { return policy_.terminated(); }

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
    // An exception outside the loop: reported like one inside, then the caller ends with
    // ExceptionPolicy::kUncaughtExitCode.
    void handleUncaught(std::exception_ptr error) noexcept;

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Writes the decision's lines, shows the dialog it asks for and ends the process when
    // the policy says so.
    void carryOut(const ExceptionPolicy::Decision& decision);
    // Shows the error dialog; returns whether the user chose OK.
    bool showErrorDialog(const std::string& message);
    [[noreturn]] void endAtOnce();
    void closeErrorDialog();

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND mainWindow_ = nullptr;
    HWND errorDialog_ = nullptr;
    CommandHandler onCommand_;
    Teardown teardown_;
    ErrorShown errorShown_;
    ExceptionPolicy policy_;
    bool oleInitialised_ = false;
    // The error dialog is open (it is looked up once it exists).
    bool dialogOpen_ = false;
};

}  // namespace grablet
