#pragma once

#include <xcb/xcb.h>

#include "platform/x11/RandrMonitors.h"
#include "platform/x11/ScreenRect.h"

namespace grablet {

// Where the primary display lies on the root window, asked afresh at every call so that
// a change of layout or resolution takes effect at the next capture.
class PrimaryMonitor {
public:
    // Queries which RandR version the server offers; `conn` must outlive this object.
    PrimaryMonitor(xcb_connection_t* conn, xcb_window_t root);

    // ChoosePrimary's monitor of those RandR lists (RandrMonitors), else the whole root
    // window. The result is clipped to the root window.
    [[nodiscard]] ScreenRect find() const;

private:
    [[nodiscard]] ScreenRect rootRect() const;

    xcb_connection_t* conn_;
    xcb_window_t root_;
    RandrMonitors monitors_;
};

}  // namespace grablet
