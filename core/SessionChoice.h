#pragma once

namespace grablet {

enum class Session { X11, Wayland };

// Which kind of desktop session the program runs in, from the values of WAYLAND_DISPLAY
// and XDG_SESSION_TYPE (null when unset). A Wayland compositor sets WAYLAND_DISPLAY for its
// clients; a login manager sets XDG_SESSION_TYPE. Either one naming Wayland is enough: an
// X display on a Wayland desktop is XWayland, whose root window is not what is on screen.
Session SessionChoice(const char* waylandDisplay, const char* sessionType);

}  // namespace grablet
