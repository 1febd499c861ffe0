#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/portal/PortalShortcut.h"

namespace grablet::test {

// The desktop's GlobalShortcuts portal as a test scripts it, on a connection of its own:
// answers every request by its Response signal after the reply, as the real portal does,
// and lets the test press and release the session's shortcuts and close the session. Ending
// it and making another is the portal restarting (a new unique name).
class FakeShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
public:
    struct Script {
        // Response codes: 0 success, 1 cancelled, 2 other.
        uint createCode = 0;
        // Whether ListShortcuts already has "capture" (backends that bind at creation).
        bool listsCapture = false;
        QString listedTrigger;
        uint bindCode = 0;
        QString boundTrigger = QStringLiteral("Print");
        // Whether the portal has org.freedesktop.host.portal.Registry (1.19.3+).
        bool registry = false;
        // What the registry says to a connection's first Register (empty: yes); a second one
        // hears that the connection is named already, as the real portal answers.
        QString registryRefusal;
        // Whether CreateSession refuses a connection nobody named (portals from 1.21 on).
        bool needsAppId = false;
    };

    FakeShortcutsPortal(const QString& busAddress, Script script);
    ~FakeShortcutsPortal() override;

    // Signals for the shortcut `id` of the session created last (or of `session`).
    void activate(const QString& id, const QString& session = {});
    void deactivate(const QString& id, const QString& session = {});

    // Session.Closed for the session created last, as the desktop sends it when it ends one.
    void closeSession();

    // The methods called, in order (Register included), the options CreateSession got, the
    // shortcuts BindShortcuts got and the app id registered.
    [[nodiscard]] const QStringList& calls() const { return calls_; }
    [[nodiscard]] const QVariantMap& createOptions() const { return createOptions_; }
    [[nodiscard]] const QList<PortalShortcut>& boundShortcuts() const { return boundShortcuts_; }
    [[nodiscard]] const QString& appId() const { return appId_; }
    [[nodiscard]] const QString& session() const { return session_; }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options);
    QDBusObjectPath ListShortcuts(const QDBusObjectPath& session, const QVariantMap& options);
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                  const QList<grablet::PortalShortcut>& shortcuts,
                                  const QString& parentWindow, const QVariantMap& options);

private:
    QDBusObjectPath answerLater(const QVariantMap& options, uint code, const QVariantMap& results);
    void emitShortcut(const QString& member, const QString& id, const QString& session);

    QDBusConnection bus_;
    Script script_;
    QStringList calls_;
    QVariantMap createOptions_;
    QList<PortalShortcut> boundShortcuts_;
    QString appId_;
    QString session_;
    // The senders whose Register was taken.
    QStringList named_;
};

}  // namespace grablet::test
