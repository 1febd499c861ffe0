#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/SwaySocketCandidate.h"

namespace grablet {

// The user id and process id a sway IPC socket's name carries.
struct SwaySocketName {
    unsigned uid = 0;
    long pid = 0;
};

// "sway-ipc.<uid>.<pid>.sock", the name sway gives the socket it makes in XDG_RUNTIME_DIR;
// none for any other name.
[[nodiscard]] std::optional<SwaySocketName> ParseSwaySocketName(std::string_view name);

struct SwaySocketChoice {
    // Index into the candidates; none when none qualifies.
    std::optional<std::size_t> taken;
    // How many qualified: more than one is worth saying (which sway's Print is heard).
    std::size_t qualified = 0;
};

// The sway IPC socket to listen on where SWAYSOCK and I3SOCK are not set (a program started
// by an autostart entry or a user service): a socket owned by `uid` whose name carries `uid`,
// and whose sway is running. Of several, the newest (the latest sway started; on a tie the
// greater pid).
[[nodiscard]] SwaySocketChoice ChooseSwaySocket(const std::vector<SwaySocketCandidate>& candidates,
                                                unsigned uid);

}  // namespace grablet
