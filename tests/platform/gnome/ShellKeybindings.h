#pragma once

#include <string>
#include <vector>

namespace grablet::test {

// Has GIO take this test's copy of the shell's schema and keep settings in memory: before
// anything in the process uses GSettings.
void UseSettingsInMemory();

// Sets GNOME Shell's screenshot binding as the user does in Settings or with gsettings
// (here in GIO's memory backend, shared by the whole test process).
void SetScreenshotBinding(const std::vector<std::string>& accelerators);

}  // namespace grablet::test
