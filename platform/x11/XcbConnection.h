#pragma once

#include <string>

struct xcb_connection_t;
struct xcb_screen_t;

namespace grablet {

// A connection of its own to an X server, closed with the object. A connection that cannot
// be made is no exception here: each owner reports that in its own way.
class XcbConnection {
public:
    // xcb refuses a display name whose screen the server lacks only when it is asked for the
    // screen number; a mere reachability probe does not ask.
    enum class Screen { Required, Ignored };

    // No connection (hasError() is true).
    XcbConnection() = default;
    // Connects to `displayName` (empty: $DISPLAY).
    explicit XcbConnection(const std::string& displayName, Screen screen = Screen::Required);
    ~XcbConnection();
    XcbConnection(XcbConnection&& other) noexcept;
    XcbConnection& operator=(XcbConnection&& other) noexcept;
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    // Null when the connection could not be made, and once closed or moved from.
    [[nodiscard]] xcb_connection_t* get() const { return connection_; }
    // The screen that the display name selects; null without a connection, with
    // Screen::Ignored, or when the server has no such screen.
    [[nodiscard]] xcb_screen_t* screen() const { return screen_; }
    [[nodiscard]] int screenNumber() const { return screenNumber_; }
    // True without a connection and once the server has gone away.
    [[nodiscard]] bool hasError() const;
    // The display as named in messages: the name given, else $DISPLAY at connection time.
    [[nodiscard]] const std::string& name() const { return name_; }

    // Disconnects now instead of at destruction.
    void close();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    std::string name_;
};

}  // namespace grablet
