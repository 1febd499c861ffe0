#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace grablet::test {

// Counts the portal's shortcut signals from any sender as they reach the program's
// connection. Other receivers may get one a moment later (KeyStateRig waits for them).
class AnySenderProbe : public QObject {
    Q_OBJECT
public:
    explicit AnySenderProbe(QDBusConnection bus) {
        bus.connect(QString(), QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                    QStringLiteral("Activated"), this,
                    SLOT(seen(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    }
    int count = 0;

public slots:
    void seen(const QDBusObjectPath& /*session*/, const QString& /*id*/, qulonglong /*time*/,
              const QVariantMap& /*options*/) {
        ++count;
    }
};

}  // namespace grablet::test
