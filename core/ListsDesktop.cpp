#include "core/ListsDesktop.h"

#include <algorithm>
#include <cctype>

namespace grablet {

bool ListsDesktop(const char* currentDesktop, std::string_view name) {
    if (currentDesktop == nullptr) return false;
    std::string_view rest(currentDesktop);
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (std::equal(entry.begin(), entry.end(), name.begin(), name.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return true;
        }
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace grablet
