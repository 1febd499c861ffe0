#include "platform/x11/TrayDock.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

#include "platform/x11/XcbReply.h"

namespace grablet {

namespace {

constexpr std::uint32_t kRequestDock = 0;
constexpr std::uint32_t kXEmbedVersion = 0;
constexpr std::uint32_t kXEmbedMapped = 1;
constexpr std::uint32_t kMinSizeFlag = 16;
constexpr std::uint32_t kBaseSizeFlag = 256;
constexpr std::uint8_t kRightButton = 3;

std::uint32_t Atom(xcb_connection_t* connection, const char* name) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

// Bits per pixel of ZPixmap images at `depth`, 0 when the server has no such format.
std::uint8_t BitsPerPixel(xcb_connection_t* connection, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel;
    return 0;
}

}  // namespace

TrayDock::TrayDock(const std::string& displayName) : connection_(displayName) {
    const xcb_screen_t* screen = connection_.screen();
    if (screen == nullptr) {
        // Without a server (or its screen) there is no tray host: show() says so.
        connection_.close();
        return;
    }
    xcb_connection_t* c = connection_.get();
    root_ = screen->root;
    visual_ = screen->root_visual;
    depth_ = screen->root_depth;
    const std::string selectionName =
        "_NET_SYSTEM_TRAY_S" + std::to_string(connection_.screenNumber());
    selection_ = Atom(c, selectionName.c_str());
    manager_ = Atom(c, "MANAGER");
    opcode_ = Atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    xembedInfo_ = Atom(c, "_XEMBED_INFO");
    // A starting tray host announces itself with a MANAGER message to the root window.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

TrayDock::~TrayDock() = default;

void TrayDock::setPicture(const std::vector<std::uint32_t>& pixels, int size) {
    pixels_ = pixels;
    size_ = size;
}

void TrayDock::createWindow() {
    xcb_connection_t* c = connection_.get();
    window_ = xcb_generate_id(c);
    const auto side = static_cast<std::uint16_t>(size_);
    // The picture is the window's background, so the server paints it without our help.
    xcb_pixmap_t picture = XCB_NONE;
    if (depth_ == 24 && BitsPerPixel(c, depth_) == 32 &&
        pixels_.size() == static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_)) {
        picture = xcb_generate_id(c);
        xcb_create_pixmap(c, depth_, picture, root_, side, side);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, picture, 0, nullptr);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, picture, gc, side, side, 0, 0, 0, depth_,
                      static_cast<std::uint32_t>(pixels_.size() * 4),
                      reinterpret_cast<const std::uint8_t*>(pixels_.data()));
        xcb_free_gc(c, gc);
    }
    // The host may make the slot larger than the picture: the outer window keeps whatever
    // the host painted beneath it (no background of its own) and the picture sits centred in
    // a child, which needs no painting of ours either.
    const std::uint32_t outer[2] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_BUTTON_PRESS |
                                                              XCB_EVENT_MASK_BUTTON_RELEASE |
                                                              XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, depth_, window_, root_, 0, 0, side, side, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      visual_, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, outer);
    picture_ = xcb_generate_id(c);
    const std::uint32_t inner[1] = {picture};
    xcb_create_window(c, depth_, picture_, window_, 0, 0, side, side, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_, XCB_CW_BACK_PIXMAP, inner);
    xcb_map_window(c, picture_);
    if (picture != XCB_NONE) xcb_free_pixmap(c, picture);

    static constexpr char kTitle[] = "Grablet 1.0";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof kTitle - 1, kTitle);
    // Hosts size the icon's slot from the minimum size in the normal hints.
    std::uint32_t hints[18] = {};
    hints[0] = kMinSizeFlag | kBaseSizeFlag;
    hints[5] = hints[6] = hints[15] = hints[16] = side;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const std::uint32_t info[2] = {kXEmbedVersion, kXEmbedMapped};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, xembedInfo_, xembedInfo_, 32, 2, info);
}

bool TrayDock::show() {
    if (connection_.get() == nullptr) return false;
    const XcbReply<xcb_get_selection_owner_reply_t> host(xcb_get_selection_owner_reply(
        connection_.get(), xcb_get_selection_owner(connection_.get(), selection_), nullptr));
    if (!host || host->owner == XCB_WINDOW_NONE) return false;
    // A fresh window each time: one left over from a host that went away may be mapped.
    hide();
    createWindow();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = host->owner;
    message.type = opcode_;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = kRequestDock;
    message.data.data32[2] = window_;
    xcb_send_event(connection_.get(), 0, host->owner, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_.get());
    return true;
}

void TrayDock::hide() {
    if (connection_.get() == nullptr || window_ == 0) return;
    xcb_destroy_window(connection_.get(), window_);
    xcb_flush(connection_.get());
    window_ = 0;
}

int TrayDock::fd() const {
    return connection_.get() != nullptr ? xcb_get_file_descriptor(connection_.get()) : -1;
}

TrayDock::News TrayDock::readEvents() {
    News news;
    if (connection_.get() == nullptr) return news;
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_.get())}) {
        switch (event->response_type & 0x7f) {
            case XCB_CLIENT_MESSAGE: {
                const auto* message =
                    reinterpret_cast<const xcb_client_message_event_t*>(event.get());
                if (message->type == manager_ && message->data.data32[1] == selection_)
                    news.hostAppeared = true;
                break;
            }
            case XCB_BUTTON_RELEASE: {
                const auto* button =
                    reinterpret_cast<const xcb_button_release_event_t*>(event.get());
                if (button->event == window_ && button->detail == kRightButton) {
                    news.rightReleased = true;
                    news.x = button->root_x;
                    news.y = button->root_y;
                }
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto* configure =
                    reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
                if (configure->window == window_) {
                    const std::uint32_t at[2] = {
                        static_cast<std::uint32_t>(std::max(0, (configure->width - size_) / 2)),
                        static_cast<std::uint32_t>(std::max(0, (configure->height - size_) / 2))};
                    xcb_configure_window(connection_.get(), picture_,
                                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
                }
                break;
            }
            case XCB_REPARENT_NOTIFY: {
                // A host that goes away hands the icon back to the root window, mapped: keep
                // it off the desktop until a host takes it again.
                const auto* reparent =
                    reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get());
                if (reparent->window == window_ && reparent->parent == root_)
                    xcb_unmap_window(connection_.get(), window_);
                break;
            }
            default:
                break;
        }
    }
    xcb_flush(connection_.get());
    return news;
}

}  // namespace grablet
