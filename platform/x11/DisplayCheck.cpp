#include "platform/x11/DisplayCheck.h"

#include <xcb/xcb.h>

namespace grablet {

bool DisplayCheck(const std::string& displayName) {
    xcb_connection_t* connection =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

}  // namespace grablet
