#include "shell/qt/launcher/SessionBusAddress.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/BusAddressStartsProcess.h"

namespace grablet {

SessionBusAddress::SessionBusAddress() {
    const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (given != nullptr && given[0] != '\0') {
        if (!BusAddressStartsProcess(given)) {
            address_ = given;
            return;
        }
        // Some profiles and containers set "autolaunch:": no bus of the session's, so the
        // user's own bus socket is the session bus where there is one.
        startsProcess_ = true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return;
    std::array<char, 4096> socket{};
    const int length = std::snprintf(socket.data(), socket.size(), "%s/bus", runtime);
    if (length <= 0 || static_cast<std::size_t>(length) >= socket.size()) return;
    // Only our own user's socket: anyone else's would be someone else's session.
    struct stat status {};
    if (lstat(socket.data(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
        status.st_uid != getuid()) {
        return;
    }
    char* escaped = dbus_address_escape_value(socket.data());
    if (escaped == nullptr) return;
    const int written = std::snprintf(userBus_.data(), userBus_.size(), "unix:path=%s", escaped);
    dbus_free(escaped);
    if (written > 0 && static_cast<std::size_t>(written) < userBus_.size()) {
        address_ = userBus_.data();
    }
}

}  // namespace grablet
