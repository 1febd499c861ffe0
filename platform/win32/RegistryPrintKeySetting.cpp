#include "platform/win32/RegistryPrintKeySetting.h"

#include <windows.h>

namespace grablet {

bool RegistryPrintKeySetting::opensSystemCapture() const {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Keyboard",
                     L"PrintScreenKeyForSnippingEnabled", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value != 0;
}

}  // namespace grablet
