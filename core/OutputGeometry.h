#pragma once

#include <string>

namespace grablet {

// One monitor as the desktop lays it out, in logical coordinates (the ones windows are
// placed in, before any output scale): what every route reports about its outputs, for
// ChoosePrimary to pick from. `primary` only where the desktop really marks one.
struct OutputGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
    // Device pixels per logical pixel, where the desktop tells it; 0 where it does not (X11
    // knows no per-monitor scale).
    double scale = 0;
    // The desktop's name for it (DP-1, HDMI-A-1), where it tells one.
    std::string name{};
    // How the monitor is turned, as Wayland numbers it (0 upright, 1 to 3 a quarter turn
    // each, 4 to 7 the same mirrored); the rectangle is already the turned one.
    int transform = 0;

    friend bool operator==(const OutputGeometry&, const OutputGeometry&) = default;
};

}  // namespace grablet
