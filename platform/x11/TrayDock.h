#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/x11/XcbConnection.h"

namespace grablet {

// A tray icon on the freedesktop system tray protocol (XEmbed), on a connection of its own:
// a bare window showing the picture as its background, docked into the tray host of the
// default screen. The host maps the window itself once it has taken it in; a window the
// client maps before that is unmapped by the reparenting, and hosts such as trayer then
// give it a slot one pixel wide. The window reports button events, and a tray host that
// starts later is noticed, so the icon then appears there.
class TrayDock {
public:
    explicit TrayDock(const std::string& displayName = {});
    ~TrayDock();
    TrayDock(const TrayDock&) = delete;
    TrayDock& operator=(const TrayDock&) = delete;

    // The picture: `size` rows of `size` pixels, top row first, 0xRRGGBB each.
    void setPicture(const std::vector<std::uint32_t>& pixels, int size);

    // Creates the icon's window if needed and asks the current tray host to dock it.
    // Returns false when no tray host is running (the window then stays unmapped).
    bool show();
    // Takes the icon out of the tray (its window is destroyed).
    void hide();

    // Descriptor that becomes readable when events wait; -1 without a connection.
    [[nodiscard]] int fd() const;

    // What the waiting events told.
    struct News {
        bool hostAppeared = false;   // a tray host (re)started
        bool rightReleased = false;  // the right button went up over the icon
        int x = 0;                   // pointer position on the screen at that release
        int y = 0;
    };
    News readEvents();

private:
    void createWindow();

    XcbConnection connection_;
    std::uint32_t root_ = 0;
    std::uint32_t visual_ = 0;
    std::uint8_t depth_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t manager_ = 0;
    std::uint32_t opcode_ = 0;
    std::uint32_t xembedInfo_ = 0;
    std::uint32_t window_ = 0;
    std::uint32_t picture_ = 0;  // child window showing the picture
    std::vector<std::uint32_t> pixels_;
    int size_ = 0;
};

}  // namespace grablet
