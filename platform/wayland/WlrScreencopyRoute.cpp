#include "platform/wayland/WlrScreencopyRoute.h"

#include <memory>
#include <string>

#include "platform/wayland/WlrScreencopySource.h"

namespace grablet {

ScreenOffer WlrScreencopyRoute::Offer(const SessionFacts& /*facts*/) {
    return OfferOrWhyNot([] {
        return ScreenOffer{nullptr,
                           std::make_unique<WlrScreencopySource>(std::string(), kAnswerTime)};
    });
}

}  // namespace grablet
