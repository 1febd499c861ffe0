#include "shell/win32/Win32Application.h"

#include <commctrl.h>
#include <ole2.h>

#include <string>

#include "core/ErrorMessage.h"
#include "core/Texts.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowClass.h"

namespace grablet {

namespace {

// The hidden owner window's class name, which window automation finds the program by.
constexpr wchar_t kWindowClass[] = L"TApplication";

// The thrown object's message, or nothing for one that is no exception.
std::optional<std::string> MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return std::string(caught.what());
    } catch (...) {
        return std::nullopt;
    }
}
constexpr wchar_t kDialogClass[] = L"#32770";

}  // namespace

Win32Application::Win32Application(HINSTANCE instance) : instance_(instance) {
    // The new-style folder browser needs OLE on this thread until the terminate request.
    oleInitialised_ = SUCCEEDED(OleInitialize(nullptr));
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WindowClass::Register<Win32Application>(instance_, kWindowClass, {.icon = L"MAINICON"});
    // Zero-sized and never shown: it owns the program's top-level windows and the tray menu.
    window_ = CreateWindowExW(0, kWindowClass, Widen(texts::kTitle).c_str(),
                              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr, nullptr,
                              instance_, this);
    policy_.initialised();
}

Win32Application::~Win32Application() {
    if (window_ != nullptr) DestroyWindow(window_);
    if (oleInitialised_) OleUninitialize();
}

void Win32Application::run() {
    if (mainWindow_ != nullptr) ShowWindow(mainWindow_, SW_SHOW);
    while (!policy_.terminated()) {
        MSG message;
        // Every pending message first, also those that arrive meanwhile; the terminated flag
        // is looked at only between passes, so ticks queued before Exit still run.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                terminate();
                continue;
            }
            if (mainWindow_ != nullptr && IsDialogMessageW(mainWindow_, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (policy_.terminated()) break;
        WaitMessage();
    }
}

void Win32Application::terminate() {
    if (policy_.terminated()) return;
    policy_.terminateRequested();
    if (oleInitialised_) {
        OleUninitialize();
        oleInitialised_ = false;
    }
    // A terminate request under the error dialog answers it with Cancel.
    closeErrorDialog();
}

void Win32Application::closeErrorDialog() {
    if (errorDialog_ != nullptr) PostMessageW(errorDialog_, WM_COMMAND, IDCANCEL, 0);
}

void Win32Application::handleException(std::exception_ptr error) noexcept {
    carryOut(policy_.exceptionLeftHandler(MessageOf(error)));
}

void Win32Application::handleUncaught(std::exception_ptr error) noexcept {
    carryOut(policy_.uncaught(MessageOf(error)));
}

void Win32Application::carryOut(const ExceptionPolicy::Decision& decision) {
    // A program without a console shows none of this; a debugger or DebugView does.
    for (const std::string& line : decision.diagnostics)
        OutputDebugStringW(Widen(line + "\n").c_str());
    ExceptionPolicy::Next next = decision.next;
    if (next == ExceptionPolicy::Next::ShowDialog) {
        next = policy_.dialogAnswered(showErrorDialog(decision.message));
    }
    if (next == ExceptionPolicy::Next::EndAtOnce) endAtOnce();
}

bool Win32Application::showErrorDialog(const std::string& message) {
    const std::string readable = LeadBytesComplete(message) ? message : AnsiToUtf8(message);
    const std::wstring text = Widen(ErrorDialogBody(readable, "\r\n"));
    const std::wstring caption = Widen(texts::kTitle);
    // MessageBoxW runs its own modal loop, which dispatches the capture timer's ticks like
    // the main loop; a failure among them meets the policy's handling state. The box's
    // handle is found by its caption once it exists, so a terminate request can answer it.
    HWND owner = mainWindow_ != nullptr && IsWindow(mainWindow_) ? mainWindow_ : nullptr;
    // In front of every window, also when another program is: the capture that failed was
    // most likely made from there, and the next press would fail again unseen.
    const UINT style = MB_ICONERROR | MB_OKCANCEL | MB_DEFBUTTON1 | MB_SETFOREGROUND | MB_TOPMOST;
    dialogOpen_ = true;
    if (errorShown_) errorShown_(true);
    PostMessageW(window_, WM_APP, 0, 0);
    const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), style);
    dialogOpen_ = false;
    errorDialog_ = nullptr;
    if (errorShown_) errorShown_(false);
    return answer == IDOK;
}

void Win32Application::raiseErrorDialog() {
    if (errorDialog_ == nullptr || !IsWindow(errorDialog_)) return;
    SetForegroundWindow(errorDialog_);
    FLASHWINFO flash{sizeof(FLASHWINFO), errorDialog_, FLASHW_ALL | FLASHW_TIMERNOFG, 3, 0};
    FlashWindowEx(&flash);
}

void Win32Application::endAtOnce() {
    if (teardown_) {
        Teardown teardown = std::move(teardown_);
        teardown_ = nullptr;
        teardown();
    }
    ExitProcess(ExceptionPolicy::kEndAtOnceExitCode);
}

LRESULT Win32Application::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_APP:
            // Posted just before the error dialog opens: the first message the dialog's loop
            // dispatches, when its window exists.
            if (dialogOpen_) {
                const std::wstring caption = Widen(texts::kTitle);
                HWND found = nullptr;
                while ((found = FindWindowExW(nullptr, found, kDialogClass, caption.c_str())) !=
                       nullptr) {
                    DWORD process = 0;
                    if (GetWindowThreadProcessId(found, &process) == GetCurrentThreadId()) {
                        errorDialog_ = found;
                        break;
                    }
                }
                if (policy_.terminated()) closeErrorDialog();
            }
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == 0 && onCommand_) {
                const WORD id = LOWORD(wParam);
                guarded([&] { onCommand_(id); });
            }
            return 0;
        case WM_CLOSE:
            // Close on the taskbar entry: a close request to the main window.
            if (mainWindow_ != nullptr) PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace grablet
