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

QDBusMessage Register() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        DesktopPortal::Service(), DesktopPortal::Path(),
        QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
    call.setArguments({QString::fromLatin1(appid::kAppId), QVariantMap()});
    return call;
}

// The registry's own words (xdg-desktop-portal 1.19.3 to 1.22): its errors are all
// org.freedesktop.portal.Error.Failed, told apart only by their text.
bool Says(const QDBusMessage& reply, QLatin1StringView words) {
    return reply.errorMessage().contains(words, Qt::CaseInsensitive);
}

}  // namespace

// Calling is one round trip where introspecting first would be two, and an older portal
// answers the unknown interface with an error of its own. The bus delivers a reply only
// from the connection the call went to, the portal's.
PortalRegistry::Outcome PortalRegistry::OutcomeOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return reply.arguments().isEmpty() ? Outcome::Registered : Outcome::Refused;
    }
    if (reply.type() != QDBusMessage::ErrorMessage) return Outcome::Refused;
    switch (QDBusError(reply).type()) {
        case QDBusError::UnknownMethod:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownObject:
        case QDBusError::ServiceUnknown:
            return Outcome::NotOffered;
        default:
            break;
    }
    if (Says(reply, QLatin1StringView("already associated"))) return Outcome::AlreadyNamed;
    if (Says(reply, QLatin1StringView("App info not found"))) return Outcome::NoDesktopFile;
    return Outcome::Refused;
}

QDBusMessage PortalRegistry::Call() { return Register(); }

void PortalRegistry::SendFirst(const QDBusConnection& bus) {
    // The answer is left to whoever registers on the connection next: they hear whether
    // the connection is named already. A call that wants no reply would be one the portal
    // may take differently.
    (void)QDBusConnection(bus).asyncCall(Register());
}

void PortalRegistry::RegisterAsync(const QDBusConnection& bus, QObject* context,
                                   std::chrono::milliseconds bound, Done done) {
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection(bus).asyncCall(Register(), static_cast<int>(bound.count())), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         const QDBusMessage reply = answered->reply();
                         const Outcome outcome = OutcomeOf(reply);
                         QString said;
                         if (outcome != Outcome::Registered) {
                             said = reply.errorMessage().isEmpty() ? reply.errorName()
                                                                   : reply.errorMessage();
                         }
                         done(outcome, said);
                     });
}

void PortalRegistry::RegisterAsync(const QDBusConnection& bus, QObject* context, Done done) {
    RegisterAsync(bus, context, std::chrono::milliseconds(-1), std::move(done));
}

}  // namespace grablet
