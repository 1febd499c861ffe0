#pragma once

#include "core/PrintBindingHelp.h"

namespace grablet {

// The desktop's own way to bind Print, by XDG_CURRENT_DESKTOP (`currentDesktop`, null when
// unset). `swayBindingsHeard`: sway's binding events reach the program, which makes sway's
// `nop` binding the one to name, whatever the variable says.
[[nodiscard]] PrintBindingHelp ChoosePrintBindingHelp(const char* currentDesktop,
                                                      bool swayBindingsHeard);

}  // namespace grablet
