#include "platform/win32/Win32KeyState.h"

#include <windows.h>

namespace grablet {

bool Win32KeyState::printDown() {
    if (!armed_) return false;
    return IsDown(GetKeyState(VK_SNAPSHOT));
}

KeySource Win32KeyState::source() const { return armed_ ? KeySource::Polling : KeySource::Lost; }

}  // namespace grablet
