#include "platform/x11/PrimaryMonitor.h"

#include <xcb/randr.h>

#include <algorithm>
#include <optional>

#include "core/ScreenReadError.h"
#include "platform/x11/XcbReply.h"

namespace grablet {

namespace {

ScreenRect Clip(ScreenRect r, const ScreenRect& root) {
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
    : conn_(conn), root_(root) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_randr_id);
    if (ext == nullptr || ext->present == 0) return;
    XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(conn_, xcb_randr_query_version(conn_, 1, 5), nullptr));
    if (!version) return;
    randr_ = version->major_version > 1 || version->minor_version >= 3;
    monitors_ = version->major_version > 1 || version->minor_version >= 5;
}

ScreenRect PrimaryMonitor::rootRect() const {
    XcbReply<xcb_get_geometry_reply_t> geo(
        xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, root_), nullptr));
    if (!geo) throw ScreenReadError("the X server did not answer");
    return {0, 0, geo->width, geo->height};
}

ScreenRect PrimaryMonitor::find() const {
    const ScreenRect root = rootRect();
    std::optional<ScreenRect> first;
    if (monitors_) {
        XcbReply<xcb_randr_get_monitors_reply_t> mons(
            xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, root_, 1), nullptr));
        if (mons) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(mons.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const ScreenRect r{it.data->x, it.data->y, it.data->width, it.data->height};
                if (it.data->primary != 0) return Clip(r, root);
                if (!first) first = r;
            }
        }
    }
    if (randr_) {
        XcbReply<xcb_randr_get_output_primary_reply_t> primary(xcb_randr_get_output_primary_reply(
            conn_, xcb_randr_get_output_primary(conn_, root_), nullptr));
        if (primary && primary->output != XCB_NONE) {
            XcbReply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
                conn_, xcb_randr_get_output_info(conn_, primary->output, XCB_CURRENT_TIME),
                nullptr));
            if (output && output->crtc != XCB_NONE) {
                XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
                    conn_, xcb_randr_get_crtc_info(conn_, output->crtc, XCB_CURRENT_TIME),
                    nullptr));
                if (crtc && crtc->width > 0 && crtc->height > 0) {
                    return Clip({crtc->x, crtc->y, crtc->width, crtc->height}, root);
                }
            }
        }
    }
    if (first) return Clip(*first, root);
    return root;
}

}  // namespace grablet
