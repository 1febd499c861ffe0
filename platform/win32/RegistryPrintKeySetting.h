#pragma once

#include "core/PrintKeySetting.h"

namespace grablet {

// Windows 11's (and later Windows 10's) "Use the Print screen key to open screen capture":
// HKCU\Control Panel\Keyboard\PrintScreenKeyForSnippingEnabled, a DWORD, 1 when on.
class RegistryPrintKeySetting : public PrintKeySetting {
public:
    [[nodiscard]] bool opensSystemCapture() const override;
};

}  // namespace grablet
