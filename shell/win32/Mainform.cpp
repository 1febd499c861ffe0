#include "shell/win32/Mainform.h"

#include <stdexcept>
#include <string>

#include "core/Texts.h"
#include "platform/win32/WideText.h"
#include "shell/win32/Win32Application.h"
#include "shell/win32/WindowProcedure.h"

namespace grablet {

namespace {

constexpr wchar_t kWindowClass[] = L"Tmainform";
// No WS_CLIPCHILDREN: the group box paints only its frame and caption, the window the rest.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
// The taskbar entry is the main window's own, labelled with its caption "Grablet 1.0".
constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
constexpr UINT_PTR kWorkTimer = 1;
// Clear of IDOK and IDCANCEL, which the dialog navigation sends for Enter and Escape.
constexpr WORD kSelectdirId = 201;
constexpr WORD kRunpId = 202;
constexpr WORD kDiraddId = 203;
// The group box's client area (300 x 70) lies 2 pixels in from its left edge and 16 below
// its top, under the caption; the controls inside are placed relative to it.
constexpr int kGroupLeft = 8;
constexpr int kGroupTop = 8;
constexpr int kGroupClientLeft = kGroupLeft + 2;
constexpr int kGroupClientTop = kGroupTop + 16;

// One line each: where a substituted font is wider than the design's, the caption is cut at
// the label's edge rather than wrapped out of sight.
constexpr DWORD kLabelStyle = SS_LEFTNOWORDWRAP | SS_NOPREFIX;

struct Control {
    const wchar_t* windowClass;
    std::string text;
    DWORD style;
    DWORD exStyle;
    int left;
    int top;
    int width;
    int height;
    WORD id;
};

}  // namespace

Mainform::Mainform(HINSTANCE instance, Win32Application& application, CaptureSwitch& capture)
    : application_(application), capture_(capture) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WindowProcedure<Mainform>;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred on the primary screen when first shown.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    window_ = CreateWindowExW(kExStyle, kWindowClass, Widen(texts::kTitle).c_str(), kStyle, left,
                              top, width, height, application_.window(), nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error("Failed to create the main window");
    createControls(instance);
    // The icon is in place just before the window first shows.
    trayi = std::make_unique<TrayIcon>(instance, application_.window());
}

Mainform::~Mainform() {
    teardown();
    if (window_ != nullptr) DestroyWindow(window_);
}

void Mainform::teardown() {
    if (workEnabled_ && window_ != nullptr) KillTimer(window_, kWorkTimer);
    workEnabled_ = false;
    if (trayi) trayi->remove();
}

void Mainform::createControls(HINSTANCE instance) {
    const Control controls[] = {
        {L"BUTTON", texts::kSettings, BS_GROUPBOX, 0, kGroupLeft, kGroupTop, 304, 88, 0},
        {L"STATIC", texts::kFolderLabel, kLabelStyle, 0, kGroupClientLeft + 14,
         kGroupClientTop + 15, 131, 14, 0},
        {L"EDIT", "", ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
         kGroupClientLeft + 14, kGroupClientTop + 32, 195, 21, kDiraddId},
        {L"BUTTON", texts::kSelect, BS_PUSHBUTTON | WS_TABSTOP, 0, kGroupClientLeft + 214,
         kGroupClientTop + 30, 75, 25, kSelectdirId},
        {L"BUTTON", texts::kStart, BS_PUSHBUTTON | WS_TABSTOP, 0, 24, 112, 75, 25, kRunpId},
        {L"STATIC", texts::kAuthor, kLabelStyle, 0, 177, 117, 135, 14, 0},
    };
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    // Creation order is the tab order: diradd, selectdir, runp.
    for (const Control& control : controls) {
        HWND child = CreateWindowExW(
            control.exStyle, control.windowClass, Widen(control.text).c_str(),
            WS_CHILD | WS_VISIBLE | control.style, control.left, control.top, control.width,
            control.height, window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control.id)),
            instance, nullptr);
        if (child == nullptr) throw std::runtime_error("Failed to create a control");
        SendMessageW(child, WM_SETFONT, font, FALSE);
        if (control.id == kDiraddId) diradd = child;
        if (control.id == kSelectdirId) selectdir = child;
        if (control.id == kRunpId) runp = child;
    }
}

void Mainform::runpClick() {
    const bool on = capture_.toggle();
    if (on) {
        // A refused timer leaves the switch on without ticks and the captions unchanged;
        // the next use switches it off.
        workEnabled_ = true;
        if (SetTimer(window_, kWorkTimer, CaptureSwitch::kTickInterval.count(), nullptr) == 0)
            throw std::runtime_error("No timers available");
    } else {
        KillTimer(window_, kWorkTimer);
        workEnabled_ = false;
    }
    const char* caption = texts::SwitchCaption(on);
    SetWindowTextW(runp, Widen(caption).c_str());
    trayi->setSwitchCaption(caption);
}

void Mainform::selectdirClick() {
    if (!sdir.execute(window_)) return;
    SetWindowTextW(diradd, sdir.path().c_str());
    capture_.setDirectory(Narrow(sdir.path()));
}

void Mainform::workTimer() { capture_.tick(); }

void Mainform::command(WORD id) {
    switch (id) {
        case kRunpId:
        case TrayIcon::kPopuprunp:
            runpClick();
            break;
        case kSelectdirId:
            selectdirClick();
            break;
        case TrayIcon::kMenuItem2:
            application_.terminate();
            break;
        default:
            break;
    }
}

LRESULT Mainform::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            // Minimum and maximum both the design size: no border drag or maximize changes it.
            RECT frame{0, 0, kClientWidth, kClientHeight};
            AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            const POINT size{frame.right - frame.left, frame.bottom - frame.top};
            limits->ptMinTrackSize = size;
            limits->ptMaxTrackSize = size;
            limits->ptMaxSize = size;
            return 0;
        }
        case WM_TIMER:
            if (wParam == kWorkTimer && workEnabled_) application_.guarded([&] { workTimer(); });
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
                const WORD id = LOWORD(wParam);
                application_.guarded([&] { command(id); });
            }
            return 0;
        case WM_CLOSE:
            // Closing never hides the window: it is the application's terminate request.
            application_.terminate();
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace grablet
