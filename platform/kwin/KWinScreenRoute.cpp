#include "platform/kwin/KWinScreenRoute.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/ChooseKWinLayout.h"
#include "core/FallbackScreenSource.h"
#include "platform/kwin/KWinScreenSource.h"
#include "platform/portal/PortalScreenRoute.h"
#include "platform/portal/PortalScreenSource.h"
#include "platform/wayland/WaylandOutputLayout.h"
#include "platform/x11/RandrOutputLayout.h"

namespace grablet {

ScreenOffer KWinScreenRoute::Offer(const SessionFacts& facts) {
    return OfferOrWhyNot([&facts] {
        ScreenOffer offer;
        if (ChooseKWinLayout(facts) == KWinLayout::RandR) {
            offer.outputs = std::make_unique<RandrOutputLayout>();
        } else {
            offer.outputs = std::make_unique<WaylandOutputLayout>();
        }
        // KWin serves only an installed program (its desktop file names it); a build-tree
        // binary is refused and goes on through the portal.
        offer.source = std::make_unique<FallbackScreenSource>(
            std::make_unique<KWinScreenSource>(*offer.outputs, kTimeout),
            std::make_unique<PortalScreenSource>(*offer.outputs, PortalScreenRoute::kTimeout),
            [](const std::string& reason) {
                std::fprintf(stderr, "grablet: %s; using the desktop's screenshot portal\n",
                             reason.c_str());
            });
        return offer;
    });
}

}  // namespace grablet
