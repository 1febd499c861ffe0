#pragma once

#include <chrono>
#include <functional>
#include <string>

struct wl_display;

namespace grablet {

// Owns one client connection to a Wayland compositor and waits for its answers with a time
// limit: libwayland's own roundtrip blocks for as long as the compositor stays silent.
// Nothing here reads the socket between calls, so a kept connection costs no wake-ups.
class WaylandConnection {
public:
    enum class Wait { Done, TimedOut, Lost };

    // `display` empty = $WAYLAND_DISPLAY (libwayland's default); check connected().
    explicit WaylandConnection(const std::string& display);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    [[nodiscard]] bool connected() const { return display_ != nullptr; }
    [[nodiscard]] wl_display* get() const { return display_; }
    // The name as the user knows it, for messages.
    [[nodiscard]] const std::string& name() const { return name_; }

    // Sends what is queued and dispatches events until `done` holds or `timeout` passes.
    [[nodiscard]] Wait dispatchUntil(const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout);
    // Until the compositor has answered everything sent so far.
    [[nodiscard]] Wait roundtrip(std::chrono::milliseconds timeout);
    // Why the connection is unusable, once dispatchUntil answered Lost.
    [[nodiscard]] std::string lostReason() const;

    // dispatchUntil for a screen read: throws ScreenReadError saying the compositor did not
    // `what` (e.g. "copy the screen") within `timeout`, or why the connection broke.
    void await(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               const std::string& what);
    // await of a round trip: the compositor has answered everything sent so far.
    void sync(std::chrono::milliseconds timeout);

    // For a client's start-up: throws GrabletError where the display did not open.
    void requireConnected() const;
    // For a client's start-up, after it asked for the registry: two round trips, so that the
    // globals have come and then what the objects bound on the way say about themselves;
    // throws GrabletError where the compositor does not answer within `timeout` each.
    void awaitGlobals(std::chrono::milliseconds timeout);

private:
    [[nodiscard]] Wait flush(std::chrono::steady_clock::time_point deadline);

    wl_display* display_ = nullptr;
    std::string name_;
};

}  // namespace grablet
