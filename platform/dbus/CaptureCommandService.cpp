#include "platform/dbus/CaptureCommandService.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <utility>

#include "core/AppId.h"

namespace grablet {

CaptureCommandService::CaptureCommandService(const QDBusConnection& bus,
                                             std::function<void()> capture, QObject* parent)
    : QObject(parent), bus_(bus), capture_(std::move(capture)) {
    if (!bus_.isConnected()) return;
    if (!bus_.registerObject(QString::fromLatin1(appid::kObjectPath), this,
                             QDBusConnection::ExportScriptableSlots)) {
        return;
    }
    QDBusConnectionInterface* daemon = bus_.interface();
    if (daemon == nullptr) {
        bus_.unregisterObject(QString::fromLatin1(appid::kObjectPath));
        return;
    }
    // The bus tells the queued program when the name passes to it (NameAcquired).
    connect(daemon, &QDBusConnectionInterface::serviceRegistered, this,
            [this](const QString& name) {
                if (name != QLatin1String(appid::kAppId) || registered_) return;
                registered_ = true;
                emit nameTaken();
            });
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        daemon->registerService(QString::fromLatin1(appid::kAppId),
                                QDBusConnectionInterface::QueueService,
                                QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        bus_.unregisterObject(QString::fromLatin1(appid::kObjectPath));
        return;
    }
    onBus_ = true;
    registered_ = registered_ || reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

CaptureCommandService::~CaptureCommandService() {
    if (!onBus_) return;
    // Also leaves the queue, so that a third program is next.
    bus_.unregisterService(QString::fromLatin1(appid::kAppId));
    bus_.unregisterObject(QString::fromLatin1(appid::kObjectPath));
}

void CaptureCommandService::Activate(const QVariantMap& /*platformData*/) {}

void CaptureCommandService::Open(const QStringList& /*uris*/, const QVariantMap& /*platformData*/) {
}

void CaptureCommandService::ActivateAction(const QString& name, const QVariantList& /*parameter*/,
                                           const QVariantMap& /*platformData*/) {
    if (name != QLatin1String(appid::kCaptureAction)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no action \"%1\"").arg(name));
        return;
    }
    capture_();
}

}  // namespace grablet
