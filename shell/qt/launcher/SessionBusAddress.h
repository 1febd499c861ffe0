#pragma once

#include <array>

namespace grablet {

// Where the session bus is, for `grablet --capture` and for the program:
// DBUS_SESSION_BUS_ADDRESS, else the user's bus socket in XDG_RUNTIME_DIR (where systemd's
// user bus listens), as libdbus would look, but never an address that starts a process
// (BusAddressStartsProcess), nor "autolaunch:" where there is none: libdbus would start a bus
// of its own through the X display, which outlives us and has no Grablet on it.
class SessionBusAddress {
public:
    SessionBusAddress();

    // Null when the session has no bus to reach.
    [[nodiscard]] const char* get() const { return address_; }
    // Whether DBUS_SESSION_BUS_ADDRESS was passed over for starting a process.
    [[nodiscard]] bool givenStartsProcess() const { return startsProcess_; }

private:
    const char* address_ = nullptr;
    bool startsProcess_ = false;
    std::array<char, 2 * 4096 + 32> userBus_{};
};

}  // namespace grablet
