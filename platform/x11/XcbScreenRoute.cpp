#include "platform/x11/XcbScreenRoute.h"

#include <memory>

#include "core/GrabletError.h"
#include "platform/x11/XcbScreenSource.h"

namespace grablet {

ScreenOffer XcbScreenRoute::Offer(const SessionFacts& /*facts*/) {
    ScreenOffer offer;
    try {
        offer.source = std::make_unique<XcbScreenSource>();
    } catch (const GrabletError& e) {
        offer.whyNot = e.what();
    }
    return offer;
}

}  // namespace grablet
