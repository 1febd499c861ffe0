#pragma once

#include <string>

namespace grablet {

// Whether a compositor answers on the Wayland display `display` (a socket name in
// $XDG_RUNTIME_DIR, or an absolute path). WAYLAND_DISPLAY outlives its compositor in a
// terminal multiplexer or a profile, and the GUI toolkit aborts the process when it cannot
// connect: the program asks first. Says nothing on standard error.
[[nodiscard]] bool WaylandDisplayCheck(const std::string& display);

}  // namespace grablet
