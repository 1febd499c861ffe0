#include "shell/win32/Slist.h"

#include <stdexcept>

#include "core/Texts.h"
#include "platform/win32/WideText.h"
#include "shell/win32/WindowProcedure.h"

namespace grablet {

namespace {

constexpr wchar_t kWindowClass[] = L"Tslist";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

}  // namespace

Slist::Slist(HINSTANCE instance, HWND owner) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WindowProcedure<Slist>;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    RECT frame{0, 0, 500, 390};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    window_ = CreateWindowExW(0, kWindowClass, Widen(texts::kListCaption).c_str(), kStyle, 320, 366,
                              frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                              instance, this);
    if (window_ == nullptr) throw std::runtime_error("Failed to create the list window");
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    // scrollb below the toolbar panel, which carries saveimg (no click handler).
    CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 0, 42, 500, 348,
                    window_, nullptr, instance, nullptr);
    HWND toolbar = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 500, 42, window_,
                                   nullptr, instance, nullptr);
    HWND saveimg = CreateWindowExW(0, L"BUTTON", Widen(texts::kSaveImages).c_str(),
                                   WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 8, 144, 25, toolbar,
                                   nullptr, instance, nullptr);
    SendMessageW(saveimg, WM_SETFONT, font, FALSE);
}

Slist::~Slist() {
    if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT Slist::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETMINMAXINFO) {
        RECT frame{0, 0, 500, 390};
        AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const POINT size{frame.right - frame.left, frame.bottom - frame.top};
        limits->ptMinTrackSize = size;
        limits->ptMaxTrackSize = size;
        limits->ptMaxSize = size;
        return 0;
    }
    if (message == WM_CLOSE) {
        // Any window other than the main one is hidden by a close request.
        ShowWindow(window, SW_HIDE);
        return 0;
    }
    if (message == WM_DESTROY) window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace grablet
