#pragma once

#include <chrono>

#include "core/RouteChoice.h"
#include "core/ScreenOffer.h"

namespace grablet {

// The desktop's screenshot portal as a screen route (ScreenRoute::Portal).
class PortalScreenRoute {
public:
    // Serves wherever it is asked (RouteChoice asks it only with a session bus); whether the
    // desktop answers is each read's to find out. The layout the primary monitor is cut by
    // comes from XWayland's RandR where the windows run on it, else from Qt's screens.
    // Needs the QGuiApplication.
    static ScreenOffer Offer(const SessionFacts& facts);

    // How long the desktop may take to take the call (its answer to the call itself comes
    // in well under a second). Not the picture's bound: the first one on GNOME 48+ and
    // Plasma 6 waits for the user to allow screenshots in a dialog of the desktop's own,
    // which takes a person as long as it takes.
    static constexpr std::chrono::seconds kTimeout{10};
};

}  // namespace grablet
