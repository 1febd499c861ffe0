#pragma once

#include <QDBusAbstractAdaptor>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace grablet::test {

// org.freedesktop.host.portal.Registry on a fake portal's object, as portals from 1.19.3 on
// have it: reports each Register to the portal.
class FakePortalRegistry : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.host.portal.Registry")
public:
    FakePortalRegistry(QObject* portal, std::function<void(const QString& appId)> registered)
        : QDBusAbstractAdaptor(portal), registered_(std::move(registered)) {}

public slots:
    void Register(const QString& appId, const QVariantMap& /*options*/) { registered_(appId); }

private:
    std::function<void(const QString& appId)> registered_;
};

}  // namespace grablet::test
