#include "platform/portal/PortalRegistry.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QVariantMap>
#include <utility>

#include "core/AppId.h"
#include "platform/portal/DesktopPortal.h"

namespace grablet {

namespace {

QDBusMessage RegisterCall() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        DesktopPortal::Service(), DesktopPortal::Path(),
        QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
    call.setArguments({QString::fromLatin1(appid::kAppId), QVariantMap()});
    return call;
}

// Calling is one round trip where introspecting first would be two, and an older portal
// answers the unknown interface with an error of its own.
PortalRegistry::Outcome OutcomeOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return PortalRegistry::Outcome::Registered;
    switch (QDBusError(reply).type()) {
        case QDBusError::UnknownMethod:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownObject:
        case QDBusError::ServiceUnknown:
            return PortalRegistry::Outcome::NotOffered;
        default:
            return PortalRegistry::Outcome::Refused;
    }
}

}  // namespace

PortalRegistry::Outcome PortalRegistry::Register(const QDBusConnection& bus) {
    return OutcomeOf(QDBusConnection(bus).call(RegisterCall()));
}

void PortalRegistry::RegisterAsync(const QDBusConnection& bus, QObject* context,
                                   std::function<void(Outcome, const QString& error)> done) {
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection(bus).asyncCall(RegisterCall()), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         const QDBusMessage reply = answered->reply();
                         done(OutcomeOf(reply), reply.errorName());
                     });
}

}  // namespace grablet
