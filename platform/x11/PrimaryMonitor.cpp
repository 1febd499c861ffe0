#include "platform/x11/PrimaryMonitor.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/ChoosePrimary.h"
#include "core/ScreenReadError.h"
#include "platform/x11/XcbReply.h"

namespace grablet {

namespace {

ScreenRect Clip(const OutputGeometry& r, const ScreenRect& root) {
    const int x0 = std::max<int>(r.x, 0);
    const int y0 = std::max<int>(r.y, 0);
    const int x1 = std::min<int>(r.x + r.width, root.width);
    const int y1 = std::min<int>(r.y + r.height, root.height);
    if (x1 <= x0 || y1 <= y0) return root;
    return {static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
            static_cast<std::uint16_t>(x1 - x0), static_cast<std::uint16_t>(y1 - y0)};
}

}  // namespace

PrimaryMonitor::PrimaryMonitor(xcb_connection_t* conn, xcb_window_t root)
    : conn_(conn), root_(root), monitors_(conn, root) {}

ScreenRect PrimaryMonitor::rootRect() const {
    XcbReply<xcb_get_geometry_reply_t> geo(
        xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, root_), nullptr));
    if (!geo) throw ScreenReadError("the X server did not answer");
    return {0, 0, geo->width, geo->height};
}

ScreenRect PrimaryMonitor::find() const {
    const ScreenRect root = rootRect();
    const std::vector<OutputGeometry> outputs = monitors_.read();
    const std::optional<std::size_t> primary = ChoosePrimary(outputs);
    if (!primary) return root;
    return Clip(outputs[*primary], root);
}

}  // namespace grablet
