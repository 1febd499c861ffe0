#pragma once

#include <string_view>

namespace grablet {

// Whether a compositor key binding's command text starts `grablet --capture` (by any path
// to the program): `exec /usr/bin/grablet --capture`, `exec grablet --capture; mode default`.
// Quoting or a shell wrapper around it makes it unrecognised, which only loses the early
// word: the call from the process still comes.
[[nodiscard]] bool RunsCaptureCommand(std::string_view command);

}  // namespace grablet
