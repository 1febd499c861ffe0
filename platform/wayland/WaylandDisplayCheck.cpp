#include "platform/wayland/WaylandDisplayCheck.h"

#include <chrono>
#include <cstdlib>

#include "platform/wayland/WaylandConnection.h"

namespace grablet {

namespace {

// A compositor answers at once; one that is stopped or hung would stop the program's start
// for as long.
constexpr std::chrono::seconds kPatience(2);

}  // namespace

bool WaylandDisplayCheck(const std::string& display) {
    if (display.empty()) return false;
    if (display.front() != '/') {
        // libwayland would log its complaint about the missing folder on standard error.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");  // NOLINT(concurrency-mt-unsafe)
        if (runtime == nullptr || *runtime != '/') return false;
    }
    WaylandConnection connection(display);
    return connection.connected() &&
           connection.roundtrip(kPatience) == WaylandConnection::Wait::Done;
}

}  // namespace grablet
