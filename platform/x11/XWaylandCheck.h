#pragma once

#include <string>

namespace grablet {

// Whether the X display `displayName` (empty: $DISPLAY) is XWayland, by what the server
// says of itself: the XWAYLAND extension (Xwayland 23.1 and later, which names its RandR
// outputs after the compositor's), else outputs named XWAYLAND<n> (older Xwayland, which
// has no such extension). Its root window is not what a Wayland desktop shows: where native
// windows are, it reads black.
bool XWaylandCheck(const std::string& displayName = {});

}  // namespace grablet
