#include "ShellKeybindings.h"

#include <gio/gio.h>

namespace grablet::test {

void UseSettingsInMemory() {
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_setenv("GSETTINGS_SCHEMA_DIR", GNOME_TEST_SCHEMA_DIR, TRUE);
}

void SetScreenshotBinding(const std::vector<std::string>& accelerators) {
    std::vector<const gchar*> values;
    values.reserve(accelerators.size() + 1);
    for (const std::string& accelerator : accelerators) values.push_back(accelerator.c_str());
    values.push_back(nullptr);
    GSettings* settings = g_settings_new("org.gnome.shell.keybindings");
    g_settings_set_strv(settings, "show-screenshot-ui", values.data());
    g_settings_sync();
    g_object_unref(settings);
}

}  // namespace grablet::test
