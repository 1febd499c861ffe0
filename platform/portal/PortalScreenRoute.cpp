#include "platform/portal/PortalScreenRoute.h"

#include <QGuiApplication>
#include <memory>

#include "platform/portal/PortalScreenSource.h"
#include "platform/qt/QtOutputLayoutSource.h"
#include "platform/x11/RandrOutputLayout.h"

namespace grablet {

ScreenOffer PortalScreenRoute::Offer(const SessionFacts& facts) {
    return OfferOrWhyNot([&facts] {
        ScreenOffer offer;
        if (facts.xDisplay) {
            offer.outputs = std::make_unique<RandrOutputLayout>();
        } else if (const auto* app =
                       qobject_cast<const QGuiApplication*>(QCoreApplication::instance())) {
            offer.outputs = std::make_unique<QtOutputLayoutSource>(*app);
        } else {
            offer.whyNot = "no Qt GUI application to tell the screens";
            return offer;
        }
        offer.source = std::make_unique<PortalScreenSource>(*offer.outputs, kTimeout);
        return offer;
    });
}

}  // namespace grablet
