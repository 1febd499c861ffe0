#pragma once

#include "core/RouteChoice.h"
#include "core/ScreenOffer.h"

namespace grablet {

// The X server's own screen copy as a screen route (ScreenRoute::X11).
class XcbScreenRoute {
public:
    // Serves wherever the X display opens (XcbScreenSource).
    static ScreenOffer Offer(const SessionFacts& facts);
};

}  // namespace grablet
