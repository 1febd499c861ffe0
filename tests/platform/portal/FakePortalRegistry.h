#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>

namespace grablet::test {

// org.freedesktop.host.portal.Registry on a fake portal's object, as portals from 1.19.3 on
// have it: reports each Register to the portal, and answers it as the portal decides.
class FakePortalRegistry : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.host.portal.Registry")
public:
    // What the portal says to a Register: empty for yes, else the error text it sends as
    // org.freedesktop.portal.Error.Failed, as xdg-desktop-portal does for every refusal.
    using Decide = std::function<QString(const QString& appId, const QString& sender)>;

    FakePortalRegistry(QObject* portal, std::function<void(const QString& appId)> registered)
        : QDBusAbstractAdaptor(portal),
          decide_([registered = std::move(registered)](const QString& appId, const QString&) {
              registered(appId);
              return QString();
          }) {}
    FakePortalRegistry(QObject* portal, QDBusConnection bus, Decide decide)
        : QDBusAbstractAdaptor(portal), bus_(std::move(bus)), decide_(std::move(decide)) {}

public slots:
    void Register(const QString& appId, const QVariantMap& /*options*/,
                  const QDBusMessage& message) {
        const QString refusal = decide_(appId, message.service());
        if (refusal.isEmpty() || !bus_) return;
        message.setDelayedReply(true);
        bus_->send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                            refusal));
    }

private:
    std::optional<QDBusConnection> bus_;
    Decide decide_;
};

}  // namespace grablet::test
