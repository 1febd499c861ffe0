#pragma once

#include "core/KeyState.h"

namespace grablet {

// The Print key as Windows reports it to the calling thread (GetKeyState(VK_SNAPSHOT)),
// asked on every tick: Windows gives no event handle for it.
class Win32KeyState : public KeyState {
public:
    void arm() override { armed_ = true; }
    void disarm() override { armed_ = false; }
    [[nodiscard]] bool printDown() override;
    [[nodiscard]] KeySource source() const override;
    [[nodiscard]] int eventFd() const override { return -1; }

    // The reading of a GetKeyState value: 0 (up) and 1 (up, toggled) are the only values
    // that mean up; every other value has the high-order "down" bit or is unknown to us, and
    // a missed capture is worse than an extra one.
    [[nodiscard]] static bool IsDown(short keyState) { return keyState != 0 && keyState != 1; }

private:
    bool armed_ = false;
};

}  // namespace grablet
