#pragma once

#include <cstdint>
#include <vector>

#include "core/FrameView.h"

namespace grablet {

// A monitor turned or mirrored by the desktop shows its picture through that transform, while
// a compositor's copy of it is the panel's own pixels (as they are sent to the monitor).
// This gives back what the user sees: `buffer` read through the inverse of `transform`
// (Wayland's numbering: 0 upright, 1 to 3 a quarter turn anticlockwise each, 4 to 7 the
// same after a mirror across the vertical axis), its rows taken bottom-up first where
// `yInvert` says the copy was filled that way. A quarter turn swaps the width and height.
//
// Upright and not inverted, `buffer` itself comes back; otherwise the turned rows go into
// `out` (resized, kept by the caller between grabs) and the view points there. A transform
// outside 0 to 7 is taken as upright.
FrameView TurnToScreen(const FrameView& buffer, int transform, bool yInvert,
                       std::vector<std::uint8_t>& out);

// Whether TurnToScreen gives `buffer` back untouched for this transform and row order.
bool TurnsNothing(int transform, bool yInvert);

}  // namespace grablet
