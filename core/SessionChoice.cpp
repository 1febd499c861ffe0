#include "core/SessionChoice.h"

#include <string_view>

namespace grablet {

Session SessionChoice(const char* waylandDisplay, const char* sessionType) {
    // An empty WAYLAND_DISPLAY names no compositor: shells clear a variable that way.
    if (waylandDisplay != nullptr && *waylandDisplay != '\0') return Session::Wayland;
    if (sessionType != nullptr && std::string_view(sessionType) == "wayland") {
        return Session::Wayland;
    }
    return Session::X11;
}

}  // namespace grablet
