#include "FakeShortcutsPortal.h"

#include <QDBusMessage>
#include <QMetaObject>
#include <QVariantList>
#include <utility>

#include "FakePortalRegistry.h"

namespace grablet::test {

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

QVariant Shortcuts(const QString& trigger) {
    return QVariant::fromValue(QList<PortalShortcut>{
        PortalShortcut{QStringLiteral("capture"),
                       {{QStringLiteral("description"), QStringLiteral("Take a screenshot")},
                        {QStringLiteral("trigger_description"), trigger}}}});
}

}  // namespace

FakeShortcutsPortal::FakeShortcutsPortal(const QString& busAddress, Script script)
    : bus_(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-shortcuts-portal"))),
      script_(std::move(script)) {
    PortalShortcut::RegisterTypes();
    if (script_.registry) {
        new FakePortalRegistry(this, bus_, [this](const QString& appId, const QString& sender) {
            calls_.append(QStringLiteral("Register"));
            if (named_.contains(sender)) {
                return QStringLiteral(
                    "Could not register app ID: Connection already associated "
                    "with an application ID");
            }
            if (!script_.registryRefusal.isEmpty()) return script_.registryRefusal;
            named_.append(sender);
            appId_ = appId;
            return QString();
        });
    }
    bus_.registerObject(kPath, this,
                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAdaptors);
    bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

FakeShortcutsPortal::~FakeShortcutsPortal() {
    bus_.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-shortcuts-portal"));
}

QDBusObjectPath FakeShortcutsPortal::answerLater(const QVariantMap& options, uint code,
                                                 const QVariantMap& results) {
    QString sender = message().service().mid(1);
    sender.replace(u'.', u'_');
    const QString path = kPath + QStringLiteral("/request/") + sender + u'/' +
                         options.value(QStringLiteral("handle_token")).toString();
    // After the reply to this call has gone out.
    QMetaObject::invokeMethod(
        this,
        [this, path, code, results] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response.setArguments({code, results});
            bus_.send(response);
        },
        Qt::QueuedConnection);
    return QDBusObjectPath(path);
}

QDBusObjectPath FakeShortcutsPortal::CreateSession(const QVariantMap& options) {
    calls_.append(QStringLiteral("CreateSession"));
    if (script_.needsAppId && !named_.contains(message().service())) {
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
                       QStringLiteral("An app id is required"));
        return {};
    }
    createOptions_ = options;
    QString sender = message().service().mid(1);
    sender.replace(u'.', u'_');
    session_ = kPath + QStringLiteral("/session/") + sender + u'/' +
               options.value(QStringLiteral("session_handle_token")).toString();
    return answerLater(options, script_.createCode, {{QStringLiteral("session_handle"), session_}});
}

QDBusObjectPath FakeShortcutsPortal::ListShortcuts(const QDBusObjectPath& /*session*/,
                                                   const QVariantMap& options) {
    calls_.append(QStringLiteral("ListShortcuts"));
    QVariantMap results;
    results.insert(QStringLiteral("shortcuts"), script_.listsCapture
                                                    ? Shortcuts(script_.listedTrigger)
                                                    : QVariant::fromValue(QList<PortalShortcut>{}));
    return answerLater(options, 0, results);
}

QDBusObjectPath FakeShortcutsPortal::BindShortcuts(const QDBusObjectPath& /*session*/,
                                                   const QList<grablet::PortalShortcut>& shortcuts,
                                                   const QString& /*parentWindow*/,
                                                   const QVariantMap& options) {
    calls_.append(QStringLiteral("BindShortcuts"));
    boundShortcuts_ = shortcuts;
    QVariantMap results;
    if (script_.bindCode == 0 && shortcuts.size() == 1 &&
        shortcuts.front().id == QLatin1String("capture")) {
        results.insert(QStringLiteral("shortcuts"), Shortcuts(script_.boundTrigger));
    }
    return answerLater(options, script_.bindCode, results);
}

void FakeShortcutsPortal::activate(const QString& id, const QString& session) {
    emitShortcut(QStringLiteral("Activated"), id, session);
}

void FakeShortcutsPortal::deactivate(const QString& id, const QString& session) {
    emitShortcut(QStringLiteral("Deactivated"), id, session);
}

void FakeShortcutsPortal::closeSession() {
    QDBusMessage closed = QDBusMessage::createSignal(
        session_, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    closed.setArguments({QVariantMap()});
    bus_.send(closed);
}

void FakeShortcutsPortal::emitShortcut(const QString& member, const QString& id,
                                       const QString& session) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, member);
    signal.setArguments(
        {QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? session_ : session)), id,
         qulonglong{1000}, QVariantMap()});
    bus_.send(signal);
}

}  // namespace grablet::test
