#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

#include "core/PrintInput.h"
#include "platform/portal/ShortcutSession.h"

namespace grablet {

// The Print key in a Wayland session, where no program sees other programs' keys: the
// desktop's GlobalShortcuts portal (through ShortcutSession) reports a shortcut "capture"
// (Print preferred) pressed and released, and this tells the PrintInput.
//
// The portal session starts with bindPrint() and lives as long as this object, bound again
// whenever the desktop loses it: the PrintInput's arm() and disarm() only decide whether
// presses count. A second program in the session binds only once the first has gone: a
// session of its own would be one more binding dialog on some desktops, for a key it must
// not take. A desktop without the portal (sway) or one that could not bind Print leaves
// the other sources (`grablet --capture`, the compositor's binding) as the only way in;
// printBinding() says which.
class PortalShortcutKeyState final : public QObject {
    Q_OBJECT
public:
    // Binds on `bus` once bindPrint() is called. `desktop`: the session's
    // XDG_CURRENT_DESKTOP.
    PortalShortcutKeyState(PrintInput& input, const QDBusConnection& bus, QString desktop,
                           QObject* parent = nullptr);
    ~PortalShortcutKeyState() override;
    PortalShortcutKeyState(const PortalShortcutKeyState&) = delete;
    PortalShortcutKeyState& operator=(const PortalShortcutKeyState&) = delete;

    // Opens the desktop's shortcut session for Print (once; later calls do nothing). The
    // outcome arrives as printBinding().
    void bindPrint();
    // Binds in a new session (ShortcutSession::renew), once one was opened.
    void renew();

signals:
    // When the outcome is first known and whenever it changes (a session lost and not
    // bound again): whether a global Print reaches this program; `reason` says why not;
    // `noPortal`: the desktop has no shortcuts portal (ShortcutSession::printBinding).
    void printBinding(bool bound, const QString& reason, bool noPortal);
    // ShortcutSession::boundTo.
    void boundTo(const QString& trigger);

private:
    PrintInput& input_;
    QDBusConnection bus_;
    QString desktop_;
    std::unique_ptr<ShortcutSession> session_;
};

}  // namespace grablet
