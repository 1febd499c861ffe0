#pragma once

#include <windows.h>

#include <functional>

#include "core/PressSource.h"
#include "core/PrintInput.h"
#include "core/WakeUp.h"

namespace grablet {

// The Print key from Raw Input, whichever program is in front: a hidden message-only window
// registered for the keyboard with RIDEV_INPUTSINK receives every make and break of
// VK_SNAPSHOT while armed, so an idle program needs no ticks (KeySource::Events). Where the
// registration is refused the key is polled with GetAsyncKeyState, which also reports it
// whichever program is in front. It tells a PrintInput, which asks it at every reading.
//
// Windows offers no descriptor to watch: it is also the input's wake-up, which calls the
// event handler instead (the shell answers with a tick).
class Win32KeyState final : public PressSource, public WakeUp {
public:
    using EventHandler = std::function<void()>;

    explicit Win32KeyState(HINSTANCE instance);
    ~Win32KeyState() override;
    Win32KeyState(const Win32KeyState&) = delete;
    Win32KeyState& operator=(const Win32KeyState&) = delete;

    void arm(PrintInput& input) override;
    void disarm(PrintInput& input) override;
    void readPending(PrintInput& input) override;
    [[nodiscard]] KeySource mode() const override { return source_; }

    // The input rings after the key went down or up (not while it reads waiting input).
    void ring() override {
        if (onEvent_) onEvent_();
    }
    void clear() override {}
    [[nodiscard]] int fd() const override { return -1; }

    void setEventHandler(EventHandler handler) { onEvent_ = std::move(handler); }

    // The reading of a GetAsyncKeyState value: 0 is the only value that means up; the
    // high-order bit is "down now", the low-order one "went down since the last call", and
    // a missed capture is worse than an extra one.
    [[nodiscard]] static bool IsDown(short keyState) { return keyState != 0; }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool registerKeyboard(bool on);
    void apply(const RAWKEYBOARD& keyboard);
    // Tells the input of a change only: the key's typematic repeats change nothing.
    void report(bool down);

    HWND window_ = nullptr;
    KeySource source_ = KeySource::Lost;
    // The input that armed this: input the program's loop dispatches between its readings
    // goes there as it comes.
    PrintInput* input_ = nullptr;
    bool down_ = false;
    EventHandler onEvent_;
};

}  // namespace grablet
