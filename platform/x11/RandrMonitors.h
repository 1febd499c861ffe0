#pragma once

#include <xcb/xcb.h>

#include <vector>

#include "core/OutputGeometry.h"

namespace grablet {

// The one reader of an X server's monitor layout through RandR, for the X server's own
// screen copy (PrimaryMonitor) and for XWayland's layout (RandrOutputLayout) alike; which
// of them is primary is ChoosePrimary's to say. Asked afresh at every call, so that a
// change of layout takes effect at the next capture.
class RandrMonitors {
public:
    // Queries which RandR version the server offers; `conn` must outlive this object.
    RandrMonitors(xcb_connection_t* conn, xcb_window_t root);

    // RandR 1.5: every monitor, with the server's primary flag (XWayland carries the
    // compositor's layout and its flag where it has one: KWin, GNOME; sway marks none).
    // RandR 1.3 and 1.4 know no monitors: the primary output's CRTC alone, flagged. Empty
    // without RandR or without an answer.
    [[nodiscard]] std::vector<OutputGeometry> read() const;

private:
    [[nodiscard]] std::vector<OutputGeometry> monitors() const;
    [[nodiscard]] std::vector<OutputGeometry> primaryCrtc() const;

    xcb_connection_t* conn_;
    xcb_window_t root_;
    bool randr_ = false;
    bool monitors_ = false;
};

}  // namespace grablet
