#include "platform/x11/TrayDock.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace grablet {

namespace {

constexpr std::uint32_t kRequestDock = 0;
constexpr std::uint32_t kXEmbedVersion = 0;
constexpr std::uint32_t kXEmbedMapped = 1;
constexpr std::uint32_t kMinSizeFlag = 16;
constexpr std::uint32_t kBaseSizeFlag = 256;

}  // namespace

TrayDock::TrayDock(const std::string& displayName) {
    int screenNumber = 0;
    connection_ = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
    const std::string selectionName = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    selection_ = atom(selectionName.c_str());
    manager_ = atom("MANAGER");
    opcode_ = atom("_NET_SYSTEM_TRAY_OPCODE");
    xembedInfo_ = atom("_XEMBED_INFO");
    // A starting tray host announces itself with a MANAGER message to the root window.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

TrayDock::~TrayDock() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

std::uint32_t TrayDock::atom(const char* name) const {
    const auto cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

bool TrayDock::dock(std::uint32_t window, int width, int height) {
    if (connection_ == nullptr) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_),
                                      nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return false;

    refreshSize(window, width, height);
    // The host maps the window itself once it has taken it in (XEMBED_MAPPED below) and
    // sizes its slot at that moment; a client that maps itself first gets a slot one pixel
    // wide from some hosts (trayer). The map is reported so that the toolkit is told only
    // afterwards.
    docked_ = window;
    width_ = width;
    height_ = height;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    const std::uint32_t info[2] = {kXEmbedVersion, kXEmbedMapped};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, xembedInfo_, xembedInfo_, 32, 2,
                        info);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = owner->owner;
    message.type = opcode_;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = kRequestDock;
    message.data.data32[2] = window;
    xcb_send_event(connection_, 0, owner->owner, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    return true;
}

void TrayDock::refreshSize(std::uint32_t window, int width, int height) {
    if (connection_ == nullptr) return;
    const std::uint32_t size[2] = {static_cast<std::uint32_t>(width),
                                   static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    // Hosts size the icon's slot from the minimum size in the normal hints.
    std::uint32_t hints[18] = {};
    hints[0] = kMinSizeFlag | kBaseSizeFlag;
    hints[5] = hints[15] = static_cast<std::uint32_t>(width);
    hints[6] = hints[16] = static_cast<std::uint32_t>(height);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_flush(connection_);
}

int TrayDock::fd() const {
    return connection_ != nullptr ? xcb_get_file_descriptor(connection_) : -1;
}

TrayDock::News TrayDock::readEvents() {
    News news;
    if (connection_ == nullptr) return news;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == manager_ && message->data.data32[1] == selection_)
                news.hostAppeared = true;
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->window == docked_) news.embedded = true;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            // Some hosts (trayer) at times size the slot before reading the hints; they read
            // them anew when the property changes.
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure->window == docked_ &&
                (configure->width < width_ || configure->height < height_))
                refreshSize(docked_, width_, height_);
        }
        std::free(event);
    }
    return news;
}

}  // namespace grablet
