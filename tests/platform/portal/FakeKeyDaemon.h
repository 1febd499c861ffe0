#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

namespace grablet::test {

// KDE's shortcut daemon (org.kde.kglobalaccel) as far as "who holds this key" goes, with the
// deprecated action(int) (gone from newer daemons), the newer globalShortcutsByKey, or both.
class FakeKeyDaemon : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KGlobalAccel")
public:
    enum class Methods { Both, ActionOnly, ByKeyOnly };

    // The daemon's QKeySequence on the bus: (ai), four key codes.
    struct KeySequence {
        QList<int> keys;
    };
    // KGlobalAccel::MatchType on the bus: (i).
    struct MatchType {
        int type = -1;
    };
    // KGlobalShortcutInfo on the bus: (ssssssaiai).
    struct ShortcutInfo {
        QString action, actionName, component, componentName, context, contextName;
        QList<int> keys, defaultKeys;
    };

    // `printOwner`: [component, action, component name, action name] holding Print.
    FakeKeyDaemon(const QString& busAddress, QStringList printOwner,
                  Methods methods = Methods::Both);
    ~FakeKeyDaemon() override;

    // The methods asked, in order, and what globalShortcutsByKey was given.
    [[nodiscard]] const QStringList& asked() const { return asked_; }
    [[nodiscard]] const QList<int>& askedKeys() const { return askedKeys_; }
    [[nodiscard]] int askedMatch() const { return askedMatch_; }

public slots:
    QStringList action(int key);
    QList<grablet::test::FakeKeyDaemon::ShortcutInfo> globalShortcutsByKey(
        const grablet::test::FakeKeyDaemon::KeySequence& key,
        const grablet::test::FakeKeyDaemon::MatchType& match);

private:
    [[nodiscard]] bool offered(Methods missing, const QString& name);

    QDBusConnection bus_;
    QStringList printOwner_;
    Methods methods_;
    QStringList asked_;
    QList<int> askedKeys_;
    int askedMatch_ = -1;
};

QDBusArgument& operator<<(QDBusArgument& argument, const FakeKeyDaemon::KeySequence& sequence);
const QDBusArgument& operator>>(const QDBusArgument& argument,
                                FakeKeyDaemon::KeySequence& sequence);
QDBusArgument& operator<<(QDBusArgument& argument, const FakeKeyDaemon::MatchType& match);
const QDBusArgument& operator>>(const QDBusArgument& argument, FakeKeyDaemon::MatchType& match);
QDBusArgument& operator<<(QDBusArgument& argument, const FakeKeyDaemon::ShortcutInfo& info);
const QDBusArgument& operator>>(const QDBusArgument& argument, FakeKeyDaemon::ShortcutInfo& info);

}  // namespace grablet::test

Q_DECLARE_METATYPE(grablet::test::FakeKeyDaemon::KeySequence)
Q_DECLARE_METATYPE(grablet::test::FakeKeyDaemon::MatchType)
Q_DECLARE_METATYPE(grablet::test::FakeKeyDaemon::ShortcutInfo)
