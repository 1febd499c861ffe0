#pragma once

#include <chrono>

#include "core/RouteChoice.h"
#include "core/ScreenOffer.h"

namespace grablet {

// KWin's own screenshot interface as a screen route (ScreenRoute::KWin), the desktop's
// portal behind it.
class KWinScreenRoute {
public:
    // Serves wherever the monitors' layout can be read (XWayland's RandR where XWayland is
    // there, else the compositor's xdg-output), without asking KWin anything: whether
    // KWin serves this program, and whether it is there at all, its first read finds out on
    // the helper thread, so no window waits for it. A refusal or a KWin without the
    // interface moves every read to the portal (FallbackScreenSource) and is said once on
    // standard error.
    static ScreenOffer Offer(const SessionFacts& facts);

    // KWin renders the picture before it answers, in software where there is no GPU (0.2 to
    // 0.7 s seen); it is awaited on a helper thread, so a generous bound freezes nothing.
    static constexpr std::chrono::seconds kTimeout{5};
};

}  // namespace grablet
