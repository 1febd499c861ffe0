#pragma once

#include <chrono>

#include "core/RouteChoice.h"
#include "core/ScreenOffer.h"

namespace grablet {

// The compositor's own screen copy (wlroots' zwlr_screencopy) as a screen route
// (ScreenRoute::DirectCopy).
class WlrScreencopyRoute {
public:
    // Serves where the compositor lets this client copy its outputs. Asking is making the
    // source: the connection it opened is the one it keeps. A compositor without screen
    // copies (KWin, GNOME) says so at once; one that does not answer is given kAnswerTime.
    static ScreenOffer Offer(const SessionFacts& facts);

    // The compositor copies at its next frame, a few milliseconds away. It also draws our
    // own windows: one that does not answer for this long has frozen them already.
    static constexpr std::chrono::milliseconds kAnswerTime{1000};
};

}  // namespace grablet
