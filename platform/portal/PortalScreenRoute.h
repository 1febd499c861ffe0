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

    // The desktop's screenshot answers in well under a second; the first one on GNOME
    // waits for the user to allow screenshots in a dialog of the desktop's own.
    static constexpr std::chrono::seconds kTimeout{10};
};

}  // namespace grablet
