#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/AppIdRegistration.h"
#include "core/RebindBackOff.h"

class QDBusObjectPath;
class QTimer;

namespace grablet {

class PortalRequest;

// The program's GlobalShortcuts session at the desktop portal, from its creation to its end
// and again after it: a session the desktop closes, or a portal that stops or restarts, is
// bound anew, and a key the portal reported down is reported up, since the portal that would
// have said so is gone.
//
// Binding: the app id first (PortalRegistry), CreateSession with the shortcut (KDE 5.27 binds
// only those), ListShortcuts, then BindShortcuts with the shortcut again (Plasma 6.1+ and
// GNOME 48 bind only those, behind a dialog of theirs that may stay up as long as the user
// likes: nothing here gives up waiting). Only the portal's current owner is believed, and
// only for this session and shortcut.
class ShortcutSession final : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // KDE names the binding in its shortcut settings after the session token (5.27) or the
    // app id (Plasma 6): a fixed one keeps the user's changes from one run to the next.
    static constexpr char kSessionToken[] = "grablet";
    static constexpr char kShortcutId[] = "capture";

    // Starts binding on `bus`. `desktop`: the session's XDG_CURRENT_DESKTOP (GNOME's own
    // screenshot tool holds Print there).
    ShortcutSession(const QDBusConnection& bus, QString desktop, QObject* parent = nullptr);
    ~ShortcutSession() override;
    ShortcutSession(const ShortcutSession&) = delete;
    ShortcutSession& operator=(const ShortcutSession&) = delete;

    // Ends the session at the portal and binds in a new one: GNOME grabs a key for a session
    // only when it binds, so a key the desktop has freed since reaches only a new session.
    void renew();

signals:
    void pressed();
    // Also when the session ends with the key down (closed, portal gone): the portal that
    // would have said so is gone.
    void released();
    // When the outcome first is known, and again only when it changes: whether a global
    // Print reaches this program; `reason` says why not, for the user. `noPortal`: the
    // desktop has no shortcuts portal at all (labwc, Wayfire, sway), which is no fault.
    void printBinding(bool bound, const QString& reason, bool noPortal);
    // The key the desktop bound the shortcut to, as it words it ("Press Print" on GNOME), each
    // time a session is bound.
    void boundTo(const QString& trigger);

private slots:
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                   const QVariantMap& options);
    void deactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
    void sessionClosed(const QVariantMap& details);
    void portalOwnerChanged(const QString& service, const QString& oldOwner,
                            const QString& newOwner);

private:
    using Answer = std::function<void(uint code, const QVariantMap& results)>;
    using Failure = std::function<void(const QString& error)>;

    void bind();
    void bindAgain();
    void createSession();
    void listShortcuts();
    void bindShortcuts();
    void judgeTrigger(const QString& trigger);
    void finish(bool bound, const QString& reason, bool noPortal = false);
    // Sends `method` of the GlobalShortcuts portal as a PortalRequest: `answered` gets its
    // Response, `failed` why there is none. One request at a time.
    void request(const QString& method, const QVariantList& arguments, QVariantMap options,
                 Answer answered, Failure failed);
    // Ends the open request, if any, without an answer (the portal closes its dialog).
    void closeRequest();
    // The session is gone: ends a press, forgets the handle and every answer on the way.
    void dropSession();
    void unsubscribeClosed();
    // Session.Close for the session, if any: the portal would close it only with the
    // connection, which may outlive it.
    void closeAtPortal();
    void report(bool bound, const QString& reason, bool noPortal = false);
    [[nodiscard]] bool fromPortal() const;
    [[nodiscard]] bool ours(const QDBusObjectPath& session, const QString& id) const;

    QDBusConnection bus_;
    QString desktop_;
    // The unique name owning org.freedesktop.portal.Desktop; empty while there is none.
    QString owner_;
    QString sessionHandle_;
    bool binding_ = false;
    bool registered_ = false;
    // What the portal said to our app id, for the user when it then refuses the session.
    AppIdRegistration registration_ = AppIdRegistration::NotOffered;
    QString registryError_;
    // The portal appeared while a binding was on its way to failing for want of one.
    bool portalAppeared_ = false;
    bool down_ = false;
    // Counts sessions dropped, so that answers meant for an earlier one are ignored.
    int epoch_ = 0;
    // Sessions lost in a row: a portal that keeps closing them is asked again ever more
    // slowly, never given up on.
    RebindBackOff backOff_;
    QTimer* rebindTimer_;
    QString listedTrigger_;
    std::optional<bool> reported_;
    PortalRequest* request_ = nullptr;
};

}  // namespace grablet
