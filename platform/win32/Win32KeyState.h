#pragma once

#include <windows.h>

#include <functional>

#include "core/KeyState.h"
#include "core/LatchedKey.h"

namespace grablet {

// The Print key from Raw Input, whichever program is in front: a hidden message-only window
// registered for the keyboard with RIDEV_INPUTSINK receives every make and break of
// VK_SNAPSHOT while armed, so an idle program needs no ticks (KeySource::Events). Windows
// offers no descriptor to watch; each change calls the event handler instead, which the
// shell answers with a tick. Where the registration is refused the key is polled with
// GetAsyncKeyState, which also reports it whichever program is in front.
class Win32KeyState : public KeyState {
public:
    using EventHandler = std::function<void()>;

    explicit Win32KeyState(HINSTANCE instance);
    ~Win32KeyState() override;
    Win32KeyState(const Win32KeyState&) = delete;
    Win32KeyState& operator=(const Win32KeyState&) = delete;

    void arm() override;
    void disarm() override;
    [[nodiscard]] bool printDown() override;
    [[nodiscard]] KeySource source() const override { return source_; }
    [[nodiscard]] int eventFd() const override { return -1; }

    // Runs after the key went down or up (not while printDown() reads waiting input).
    void setEventHandler(EventHandler handler) { onEvent_ = std::move(handler); }

    // The reading of a GetAsyncKeyState value: 0 is the only value that means up; the
    // high-order bit is "down now", the low-order one "went down since the last call", and
    // a missed capture is worse than an extra one.
    [[nodiscard]] static bool IsDown(short keyState) { return keyState != 0; }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool registerKeyboard(bool on);
    void apply(const RAWKEYBOARD& keyboard);

    HWND window_ = nullptr;
    KeySource source_ = KeySource::Lost;
    LatchedKey key_;
    EventHandler onEvent_;
    // printDown() is taking the waiting input out of the queue itself.
    bool reading_ = false;
};

}  // namespace grablet
