#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <initializer_list>

namespace grablet::test {

// Counts the portal's shortcut signals named `members` from `sender` (empty: anybody) as
// they reach the program's connection. Other receivers of the same signal may get it a
// moment later (KeyStateRig waits for them).
class SignalProbe : public QObject {
    Q_OBJECT
public:
    SignalProbe(QDBusConnection bus, const QString& sender,
                std::initializer_list<const char*> members) {
        for (const char* member : members) {
            bus.connect(sender, QStringLiteral("/org/freedesktop/portal/desktop"),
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
