#include "platform/win32/Win32KeyState.h"

#include "platform/win32/WindowClass.h"

namespace grablet {

namespace {

constexpr wchar_t kWindowClass[] = L"GrabletRawKeyboardWindow";
// HID usage page and usage of a keyboard.
constexpr USHORT kGenericDesktop = 0x01;
constexpr USHORT kKeyboard = 0x06;

}  // namespace

Win32KeyState::Win32KeyState(HINSTANCE instance) {
    WindowClass::Register<Win32KeyState>(instance, kWindowClass);
    // Message-only: no top-level window that automation enumerating the program would find.
    window_ =
        CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
}

Win32KeyState::~Win32KeyState() {
    if (source_ == KeySource::Events) registerKeyboard(false);
    if (window_ != nullptr) DestroyWindow(window_);
}

bool Win32KeyState::registerKeyboard(bool on) {
    RAWINPUTDEVICE device{};
    device.usUsagePage = kGenericDesktop;
    device.usUsage = kKeyboard;
    device.dwFlags = on ? RIDEV_INPUTSINK : RIDEV_REMOVE;
    device.hwndTarget = on ? window_ : nullptr;
    return RegisterRawInputDevices(&device, 1, sizeof(device)) != FALSE;
}

void Win32KeyState::arm(PrintInput& input) {
    input_ = &input;
    if (source_ != KeySource::Events && window_ != nullptr) {
        // Input still queued from before says nothing about now; dispatched while not
        // following the key, so that the default procedure frees it and nothing is applied.
        source_ = KeySource::Lost;
        MSG message;
        while (PeekMessageW(&message, window_, WM_INPUT, WM_INPUT, PM_REMOVE))
            DispatchMessageW(&message);
        if (registerKeyboard(true)) source_ = KeySource::Events;
    }
    if (source_ != KeySource::Events) source_ = KeySource::Polling;
    // A key held now counts as down (with events, until its break arrives). The reading also
    // clears "went down since the last call", which tells of a press from before arming.
    const bool heldNow =
        (static_cast<unsigned short>(GetAsyncKeyState(VK_SNAPSHOT)) & 0x8000U) != 0;
    if (source_ == KeySource::Events && heldNow) report(true);
}

void Win32KeyState::disarm(PrintInput& input) {
    input_ = &input;
    if (source_ == KeySource::Events) registerKeyboard(false);
    source_ = KeySource::Lost;
    report(false);
}

void Win32KeyState::readPending(PrintInput& input) {
    input_ = &input;
    switch (source_) {
        case KeySource::Events: {
            // Breaks and makes queued behind a long tick (the pause) count before the reading.
            MSG message;
            while (PeekMessageW(&message, window_, WM_INPUT, WM_INPUT, PM_REMOVE))
                DispatchMessageW(&message);
            break;
        }
        case KeySource::Polling:
            report(IsDown(GetAsyncKeyState(VK_SNAPSHOT)));
            break;
        case KeySource::Lost:
            break;
    }
}

void Win32KeyState::report(bool down) {
    if (down == down_ || input_ == nullptr) return;
    down_ = down;
    if (down) {
        input_->press();
    } else {
        input_->release();
    }
}

void Win32KeyState::apply(const RAWKEYBOARD& keyboard) {
    if (keyboard.VKey != VK_SNAPSHOT) return;
    report((keyboard.Flags & RI_KEY_BREAK) == 0);
}

LRESULT Win32KeyState::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUT && source_ == KeySource::Events) {
        RAWINPUT input{};
        UINT size = sizeof(input);
        if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                            sizeof(RAWINPUTHEADER)) != static_cast<UINT>(-1) &&
            input.header.dwType == RIM_TYPEKEYBOARD) {
            apply(input.data.keyboard);
        }
    }
    if (message == WM_DESTROY) window_ = nullptr;
    // WM_INPUT too: the default procedure frees what the input held.
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace grablet
