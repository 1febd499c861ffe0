#pragma once

#include "core/PrintSources.h"

namespace grablet {

// Whether the user is to be told that Print Screen could not be bound (texts::PrintNotBound):
// only when Print is for this program and the desktop's shortcuts portal could not bind it,
// and no compositor binding is heard. A desktop without a shortcuts portal is no fault: its
// own key bindings bring Print, and the loader names them (ChoosePrintBindingHelp).
[[nodiscard]] bool PrintNotBoundNotice(const PrintSources& sources);

}  // namespace grablet
