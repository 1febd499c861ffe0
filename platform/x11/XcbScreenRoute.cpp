/*
 * Offers an XcbScreenSource whatever the session facts say, leaving its construction to
 * OfferOrWhyNot().
 */
#include "platform/x11/XcbScreenRoute.h"

#include <memory>

#include "platform/x11/XcbScreenSource.h"

namespace grablet {

ScreenOffer XcbScreenRoute::Offer(const SessionFacts& /*facts*/) {
    return OfferOrWhyNot([] { return ScreenOffer{nullptr, std::make_unique<XcbScreenSource>()}; });
}

}  // namespace grablet
