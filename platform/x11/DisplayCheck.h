#pragma once

#include <string>

namespace grablet {

// Whether an X display can be opened (empty name: $DISPLAY). The GUI toolkit aborts the
// process when it cannot connect, so the program asks first and leaves with a clear message.
[[nodiscard]] bool DisplayCheck(const std::string& displayName = {});

}  // namespace grablet
