#pragma once

namespace grablet {

// What the session offers the program, as found at start-up before any route is asked.
// Each is what the program found by asking, not what an environment variable claims: a
// variable can outlive its server (a terminal multiplexer, a profile, ssh).
struct SessionFacts {
    // WAYLAND_DISPLAY names a display, whether or not anybody answers there.
    bool waylandNamed = false;
    // A compositor answers on the Wayland display the environment names.
    bool waylandDisplay = false;
    // An X display opens.
    bool xDisplay = false;
    // That X display is XWayland (it says so itself): its root is not what is on screen.
    bool xDisplayIsXWayland = false;
    // The desktop is KDE's (XDG_CURRENT_DESKTOP names it), whose KWin has a screenshot
    // interface of its own.
    bool kdeDesktop = false;
    // A session bus is there (the portals, `grablet --capture`).
    bool sessionBus = false;
};

}  // namespace grablet
