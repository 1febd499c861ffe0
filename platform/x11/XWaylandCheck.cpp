/*
 * Asks an X server whether it is Xwayland, over a connection that lasts only for the call. The
 * extension query costs a single round trip and comes first; the RandR outputs are walked only
 * when it finds nothing. A display that cannot be opened counts as not being Xwayland.
 */
#include "platform/x11/XWaylandCheck.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace grablet {

namespace {

bool HasXWaylandExtension(xcb_connection_t* conn) {
    constexpr char kName[] = "XWAYLAND";
    const XcbReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        conn, xcb_query_extension(conn, static_cast<std::uint16_t>(std::strlen(kName)), kName),
        nullptr));
    // A failed query gives no reply and counts as absent.
    return reply && reply->present != 0;
}

bool HasXWaylandOutputs(xcb_connection_t* conn, const XcbConnection& connection) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_randr_id);
    if (ext == nullptr || ext->present == 0) return false;
    // The "current" request returns what the server already knows, without making it probe the
    // hardware again.
    XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            conn, xcb_randr_get_screen_resources_current(conn, connection.screen()->root),
            nullptr));
    if (!resources) return false;
    const xcb_randr_output_t* outputs =
        xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            conn, xcb_randr_get_output_info(conn, outputs[i], resources->config_timestamp),
            nullptr));
        // An output may have gone since the list was read; the others still count.
        if (!info) continue;
        // The name comes with a length and no terminating zero.
        const std::string_view name(
            reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
            static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info.get())));
        // Compares the prefix only, so XWAYLAND0 and XWAYLAND12 both match.
        if (name.substr(0, 8) == "XWAYLAND") return true;
    }
    return false;
}

}  // namespace

bool XWaylandCheck(const std::string& displayName) {
    const XcbConnection connection(displayName);
    if (connection.hasError() || connection.screen() == nullptr) return false;
    xcb_connection_t* conn = connection.get();
    return HasXWaylandExtension(conn) || HasXWaylandOutputs(conn, connection);
}

}  // namespace grablet
