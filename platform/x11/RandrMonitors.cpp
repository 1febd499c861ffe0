#include "platform/x11/RandrMonitors.h"

#include <xcb/randr.h>

#include "platform/x11/XcbReply.h"

namespace grablet {

RandrMonitors::RandrMonitors(xcb_connection_t* conn, xcb_window_t root) : conn_(conn), root_(root) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_randr_id);
    if (ext == nullptr || ext->present == 0) return;
    XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(conn_, xcb_randr_query_version(conn_, 1, 5), nullptr));
    if (!version) return;
    randr_ = version->major_version > 1 || version->minor_version >= 3;
    monitors_ = version->major_version > 1 || version->minor_version >= 5;
}

std::vector<OutputGeometry> RandrMonitors::read() const {
    if (monitors_) return monitors();
    if (randr_) return primaryCrtc();
    return {};
}

std::vector<OutputGeometry> RandrMonitors::monitors() const {
    std::vector<OutputGeometry> result;
    XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, root_, 1), nullptr));
    if (!reply) return result;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        result.push_back(
            {it.data->x, it.data->y, it.data->width, it.data->height, it.data->primary != 0});
    }
    return result;
}

std::vector<OutputGeometry> RandrMonitors::primaryCrtc() const {
    XcbReply<xcb_randr_get_output_primary_reply_t> primary(xcb_randr_get_output_primary_reply(
        conn_, xcb_randr_get_output_primary(conn_, root_), nullptr));
    if (!primary || primary->output == XCB_NONE) return {};
    XcbReply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
        conn_, xcb_randr_get_output_info(conn_, primary->output, XCB_CURRENT_TIME), nullptr));
    if (!output || output->crtc == XCB_NONE) return {};
    XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
        conn_, xcb_randr_get_crtc_info(conn_, output->crtc, XCB_CURRENT_TIME), nullptr));
    if (!crtc) return {};
    return {{crtc->x, crtc->y, crtc->width, crtc->height, true}};
}

}  // namespace grablet
