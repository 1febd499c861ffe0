#include "platform/win32/PhysicalPixelsScope.h"

#include <windows.h>

namespace grablet {

PhysicalPixelsScope::PhysicalPixelsScope() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return;
    const FARPROC found = GetProcAddress(user32, "SetThreadDpiAwarenessContext");
    if (found == nullptr) return;
    set_ = reinterpret_cast<SetContext>(reinterpret_cast<void (*)()>(found));
    // NULL means the value is unknown to this Windows (version 2 came with 1703).
    previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (previous_ == nullptr) previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

PhysicalPixelsScope::~PhysicalPixelsScope() {
    if (previous_ != nullptr) set_(previous_);
}

}  // namespace grablet
