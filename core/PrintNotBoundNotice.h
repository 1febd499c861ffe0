#pragma once

#include "core/PrintSources.h"

namespace grablet {

// Whether the user is to be told that Print Screen could not be bound (texts::PrintNotBound):
// only when Print is for this program and nothing serves it. A desktop without a shortcuts
// portal is no fault where the compositor's own bindings bring Print.
[[nodiscard]] bool PrintNotBoundNotice(const PrintSources& sources);

}  // namespace grablet
