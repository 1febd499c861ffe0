#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace grablet {

// GNOME Shell's own screenshot binding (org.gnome.shell.keybindings show-screenshot-ui),
// read through GSettings and followed as the user changes it. Neither the desktop portal's
// Settings interface (GNOME serves a fixed list of schemas there, not the shell's key
// bindings) nor the GlobalShortcuts portal says when it changes. The changes come through
// the thread's default GLib main context, which Qt's event dispatcher runs on Linux.
class GnomeScreenshotBinding {
public:
    using Changed = std::function<void(const std::vector<std::string>& accelerators)>;

    // Reads the binding if the shell's schema is installed with the key as a list of
    // strings; `changed` gets each later value.
    explicit GnomeScreenshotBinding(Changed changed);
    ~GnomeScreenshotBinding();
    GnomeScreenshotBinding(const GnomeScreenshotBinding&) = delete;
    GnomeScreenshotBinding& operator=(const GnomeScreenshotBinding&) = delete;

    // Whether the binding could be read: GNOME Shell's schema is installed.
    [[nodiscard]] bool available() const;
    // The accelerators as they are now ("Print", "<Shift>Print"); none when unavailable.
    [[nodiscard]] std::vector<std::string> accelerators() const;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace grablet
