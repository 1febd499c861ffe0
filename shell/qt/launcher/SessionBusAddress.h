#pragma once

#include <array>

namespace grablet {

// Where `grablet --capture` finds the session bus: DBUS_SESSION_BUS_ADDRESS, else the
// user's bus socket in XDG_RUNTIME_DIR (where systemd's user bus listens), as libdbus would
// look, but never "autolaunch:": without an address libdbus would start a bus of its own
// through the X display, which outlives the command and has no Grablet on it.
class SessionBusAddress {
public:
    SessionBusAddress();

    // Null when the session has no bus to reach.
    [[nodiscard]] const char* get() const { return address_; }

private:
    const char* address_ = nullptr;
    std::array<char, 2 * 4096 + 32> userBus_{};
};

}  // namespace grablet
