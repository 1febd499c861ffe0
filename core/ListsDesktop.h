#pragma once

#include <string_view>

namespace grablet {

// Whether XDG_CURRENT_DESKTOP's value (a colon-separated list, such as "KDE" or
// "ubuntu:GNOME"; null when unset) names the desktop `name`, in any case.
bool ListsDesktop(const char* currentDesktop, std::string_view name);

}  // namespace grablet
