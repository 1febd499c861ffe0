#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace grablet::test {

// Counts the portal's shortcut signals as they reach the program's connection. Other
// receivers of the same signal may get it a moment later (KeyStateRig waits for them).
class SignalProbe : public QObject {
    Q_OBJECT
public:
    explicit SignalProbe(QDBusConnection bus) {
        for (const char* member : {"Activated", "Deactivated"}) {
            bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"),
                        QStringLiteral("/org/freedesktop/portal/desktop"),
                        QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                        QString::fromLatin1(member), this,
                        SLOT(seen(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        }
    }
    int count = 0;

public slots:
    void seen(const QDBusObjectPath& /*session*/, const QString& /*id*/, qulonglong /*time*/,
              const QVariantMap& /*options*/) {
        ++count;
    }
};

}  // namespace grablet::test
