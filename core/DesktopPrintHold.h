#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grablet {

// GNOME's own screenshot tool keeps a plain Print while its binding
// (org.gnome.shell.keybindings show-screenshot-ui) names it: the shortcuts portal then binds
// our shortcut to Print all the same, and no press ever comes. This decides, from the key
// the portal bound and the desktop's binding, when to tell the user (once a run) and when
// the shortcut session is to be made anew: GNOME grabs the key for a session only when it
// binds, so a session bound while Print was held never gets it, even once it is free.
class DesktopPrintHold {
public:
    struct Step {
        // Tell the user how to free Print (texts::kDesktopKeepsPrint).
        bool tell = false;
        // Close the shortcut session and bind in a new one.
        bool renew = false;
    };

    // The portal bound our shortcut to `trigger` (its trigger_description, "Press Print" on
    // GNOME, "Print" on KDE).
    [[nodiscard]] Step bound(std::string_view trigger);
    // The desktop's screenshot binding, as GSettings accelerators ("Print", "<Shift>Print"),
    // at first and whenever it changes.
    [[nodiscard]] Step desktopBinding(std::vector<std::string> accelerators);

    // Whether the session bound last has Print and the desktop keeps it.
    [[nodiscard]] bool held() const;

private:
    [[nodiscard]] Step tellIfHeld();

    std::optional<std::string> trigger_;
    std::optional<std::vector<std::string>> binding_;
    bool told_ = false;
};

// Whether a trigger description names Print alone, without a modifier.
[[nodiscard]] bool NamesPlainPrint(std::string_view trigger);

}  // namespace grablet
