#pragma once

#include <chrono>

#include "core/RouteChoice.h"
#include "core/ScreenOffer.h"

namespace grablet {

// The compositor's own output copy by ext-image-copy-capture-v1 as a screen route
// (ScreenRoute::ImageCopy).
class ExtImageCopyRoute {
public:
    // Serves where the compositor lets this client copy its outputs this way. Asking is
    // making the source: the connection it opened is the one it keeps. A compositor without
    // the protocol (sway before 1.11, KWin, GNOME) says so at once; one that does not answer
    // is given kAnswerTime.
    static ScreenOffer Offer(const SessionFacts& facts);

    // As for the wlroots copy: one that does not answer for this long has frozen our own
    // windows already.
    static constexpr std::chrono::milliseconds kAnswerTime{1000};
};

}  // namespace grablet
