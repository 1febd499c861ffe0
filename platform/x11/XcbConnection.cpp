/*
 * Opens, hands over and closes one xcb connection, and looks up the screen its display name
 * selects. A failed attempt, a close and a move all leave connection and screen null, so
 * hasError() and the getters treat them alike.
 */
#include "platform/x11/XcbConnection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace grablet {

XcbConnection::XcbConnection(const std::string& displayName, Screen screen) {
    const char* env = std::getenv("DISPLAY");
    name_ = !displayName.empty() ? displayName : (env != nullptr ? env : "");
    const bool required = screen == Screen::Required;
    connection_ = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(),
                              required ? &screenNumber_ : nullptr);
    // xcb_connect() returns an object even on failure, and that too has to be released with
    // xcb_disconnect().
    if (xcb_connection_has_error(connection_) != 0) {
        close();
        return;
    }
    if (!required) return;
    // Older libxcb hands out a screen number without checking it against the server's.
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // For ":0.1" on a server with one screen, the single step leaves rem at 0 and screen_ stays
    // null.
    for (int i = 0; i < screenNumber_ && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem > 0) screen_ = it.data;
}

XcbConnection::~XcbConnection() { close(); }

XcbConnection::XcbConnection(XcbConnection&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      screen_(std::exchange(other.screen_, nullptr)),
      screenNumber_(std::exchange(other.screenNumber_, 0)),
      name_(std::move(other.name_)) {}

XcbConnection& XcbConnection::operator=(XcbConnection&& other) noexcept {
    if (this != &other) {
        close();
        connection_ = std::exchange(other.connection_, nullptr);
        screen_ = std::exchange(other.screen_, nullptr);
        screenNumber_ = std::exchange(other.screenNumber_, 0);
        name_ = std::move(other.name_);
    }
    return *this;
}

bool XcbConnection::hasError() const {
    return connection_ == nullptr || xcb_connection_has_error(connection_) != 0;
}

void XcbConnection::close() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = nullptr;
    // The screen lies in setup data that went with the connection.
    screen_ = nullptr;
}

}  // namespace grablet
