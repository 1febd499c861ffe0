#include "platform/wayland/WlrScreencopyRoute.h"

#include <memory>
#include <string>

#include "core/GrabletError.h"
#include "platform/wayland/WlrScreencopySource.h"

namespace grablet {

ScreenOffer WlrScreencopyRoute::Offer(const SessionFacts& /*facts*/) {
    ScreenOffer offer;
    try {
        offer.source = std::make_unique<WlrScreencopySource>(std::string(), kAnswerTime);
    } catch (const GrabletError& e) {
        offer.whyNot = e.what();
    }
    return offer;
}

}  // namespace grablet
