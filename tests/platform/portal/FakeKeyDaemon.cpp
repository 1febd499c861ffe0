#include "FakeKeyDaemon.h"

#include <QDBusError>
#include <QDBusMetaType>
#include <utility>

namespace grablet::test {

namespace {

constexpr int kQtKeyPrint = 0x01000009;

}  // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const FakeKeyDaemon::KeySequence& sequence) {
    argument.beginStructure();
    argument << sequence.keys;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument,
                                FakeKeyDaemon::KeySequence& sequence) {
    argument.beginStructure();
    argument >> sequence.keys;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const FakeKeyDaemon::MatchType& match) {
    argument.beginStructure();
    argument << match.type;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FakeKeyDaemon::MatchType& match) {
    argument.beginStructure();
    argument >> match.type;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const FakeKeyDaemon::ShortcutInfo& info) {
    argument.beginStructure();
    argument << info.action << info.actionName << info.component << info.componentName
             << info.context << info.contextName << info.keys << info.defaultKeys;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FakeKeyDaemon::ShortcutInfo& info) {
    argument.beginStructure();
    argument >> info.action >> info.actionName >> info.component >> info.componentName >>
        info.context >> info.contextName >> info.keys >> info.defaultKeys;
    argument.endStructure();
    return argument;
}

FakeKeyDaemon::FakeKeyDaemon(const QString& busAddress, QStringList printOwner, Methods methods)
    : bus_(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-key-daemon"))),
      printOwner_(std::move(printOwner)),
      methods_(methods) {
    qDBusRegisterMetaType<KeySequence>();
    qDBusRegisterMetaType<MatchType>();
    qDBusRegisterMetaType<ShortcutInfo>();
    qDBusRegisterMetaType<QList<ShortcutInfo>>();
    bus_.registerObject(QStringLiteral("/kglobalaccel"), this, QDBusConnection::ExportAllSlots);
    bus_.registerService(QStringLiteral("org.kde.kglobalaccel"));
}

FakeKeyDaemon::~FakeKeyDaemon() {
    bus_.unregisterObject(QStringLiteral("/kglobalaccel"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-key-daemon"));
}

bool FakeKeyDaemon::offered(Methods missing, const QString& name) {
    asked_.append(name);
    if (methods_ != missing) return true;
    // What a daemon without the method answers.
    sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method ") + name);
    return false;
}

QStringList FakeKeyDaemon::action(int key) {
    if (!offered(Methods::ByKeyOnly, QStringLiteral("action"))) return {};
    askedKeys_.append(key);
    return key == kQtKeyPrint ? printOwner_ : QStringList();
}

QList<FakeKeyDaemon::ShortcutInfo> FakeKeyDaemon::globalShortcutsByKey(const KeySequence& key,
                                                                       const MatchType& match) {
    if (!offered(Methods::ActionOnly, QStringLiteral("globalShortcutsByKey"))) return {};
    askedKeys_ = key.keys;
    askedMatch_ = match.type;
    if (key.keys.value(0) != kQtKeyPrint || printOwner_.isEmpty()) return {};
    return {ShortcutInfo{printOwner_.value(1),
                         printOwner_.value(3),
                         printOwner_.value(0),
                         printOwner_.value(2),
                         QStringLiteral("default"),
                         QStringLiteral("Default Context"),
                         {kQtKeyPrint},
                         {}}};
}

}  // namespace grablet::test
