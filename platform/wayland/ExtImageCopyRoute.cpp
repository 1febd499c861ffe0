#include "platform/wayland/ExtImageCopyRoute.h"

#include <memory>
#include <string>

#include "platform/wayland/ExtImageCopySource.h"

namespace grablet {

ScreenOffer ExtImageCopyRoute::Offer(const SessionFacts& /*facts*/) {
    return OfferOrWhyNot([] {
        return ScreenOffer{nullptr,
                           std::make_unique<ExtImageCopySource>(std::string(), kAnswerTime)};
    });
}

}  // namespace grablet
