#pragma once

namespace grablet {

// Makes the calling thread per-monitor DPI aware for the scope's life, and gives it back the
// awareness it had. The program itself stays DPI-unaware (its windows keep their size in
// logical units, scaled by Windows), but a DPI-unaware thread is told the screen's size in
// logical units while the screen's device context copies physical pixels: at 125 % or 150 %
// the copy would be cut off. The call exists from Windows 10 version 1607 on and is looked up
// at run time, so the program still starts on older systems; there active() is false.
class PhysicalPixelsScope {
public:
    PhysicalPixelsScope();
    ~PhysicalPixelsScope();
    PhysicalPixelsScope(const PhysicalPixelsScope&) = delete;
    PhysicalPixelsScope& operator=(const PhysicalPixelsScope&) = delete;

    // Whether the thread is per-monitor aware now (version 2, or version 1 where Windows has
    // no version 2).
    [[nodiscard]] bool active() const { return previous_ != nullptr; }

private:
    // DPI_AWARENESS_CONTEXT values, kept as void* so that users need not include <windows.h>.
    using SetContext = void*(__stdcall*)(void*);
    SetContext set_ = nullptr;
    void* previous_ = nullptr;
};

}  // namespace grablet
