#pragma once

#include <array>
#include <string_view>

namespace grablet {

// The D-Bus address methods for which libdbus starts a process instead of reaching a bus
// that runs: "autolaunch:" runs dbus-launch, which leaves a bus daemon of its own behind
// (reparented to init, with nobody of this session on it); "unixexec:" runs whatever program
// it names; "launchd:" has launchd start one on demand. The others only connect (unix, tcp,
// nonce-tcp) or are addresses to listen on, which libdbus refuses to connect to (systemd,
// unix:runtime=, unix:tmpdir=).
inline constexpr std::array<std::string_view, 3> kProcessStartingMethods{"autolaunch", "unixexec",
                                                                         "launchd"};

// Whether connecting to the bus address `address` (DBUS_SESSION_BUS_ADDRESS: a ';'-separated
// list of "method:key=value,..." tried in turn) could start a process. One such entry is
// enough: libdbus reaches it as soon as the entries before it fail.
[[nodiscard]] constexpr bool BusAddressStartsProcess(std::string_view address) {
    // No substr(): nothing here may throw, the launcher links no C++ library.
    while (!address.empty()) {
        const std::size_t end = address.find(';');
        const std::string_view entry(address.data(),
                                     end == std::string_view::npos ? address.size() : end);
        const std::size_t colon = entry.find(':');
        if (colon != std::string_view::npos) {
            for (const std::string_view method : kProcessStartingMethods) {
                if (std::string_view(entry.data(), colon) == method) return true;
            }
        }
        if (end == std::string_view::npos) break;
        address.remove_prefix(end + 1);
    }
    return false;
}

// An address that names no bus and starts nothing: libdbus knows no such method and fails at
// once. Given to libdbus where there is no session bus, so that it does not fall back to
// "autolaunch:" as it does without an address.
inline constexpr char kNoBusAddress[] = "disabled:";

}  // namespace grablet
