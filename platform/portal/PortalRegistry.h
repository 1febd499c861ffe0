#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <chrono>
#include <functional>

#include "core/AppIdRegistration.h"

class QObject;

namespace grablet {

// Tells the desktop portal which application a connection belongs to (appid::kAppId, the
// desktop file's name and the program's bus name). A program started from
// a terminal or an autostart entry has no app id of its own, and newer portals (1.21+) refuse
// it a shortcuts session; GNOME's Settings discards its binding request, and the permission
// dialogs ask for "an app" and keep the answer under the id every nameless program shares.
// Portals from 1.19.3 on take the id through org.freedesktop.host.portal.Registry, but only
// as the first portal call of the connection (any call, a property read included, ties the
// connection to whatever name the portal finds, for good), so whoever makes the first call
// on a connection registers first. Older portals (Debian 12's 1.16) lack the interface: the
// program goes on without an id.
class PortalRegistry {
public:
    using Outcome = AppIdRegistration;
    using Done = std::function<void(Outcome, const QString& error)>;

    // Sends Register on `bus` now and does not wait: for the main connection before the
    // QApplication exists, whose platform code reads the portal's settings and properties
    // on that connection as it starts. Whoever registers on it later hears AlreadyNamed.
    static void SendFirst(const QDBusConnection& bus);
    // Returns at once; `done` runs on `context`'s thread once the portal has answered, or
    // with Refused ("no answer") after `bound`.
    static void RegisterAsync(const QDBusConnection& bus, QObject* context,
                              std::chrono::milliseconds bound, Done done);
    static void RegisterAsync(const QDBusConnection& bus, QObject* context, Done done);
    // Register for `bus`'s own use, for callers that wait for the answer themselves.
    [[nodiscard]] static QDBusMessage Call();
    // The portal's answer, sorted: only a reply or an error to our call counts, and a reply
    // that carries anything is no registration.
    [[nodiscard]] static Outcome OutcomeOf(const QDBusMessage& reply);
};

}  // namespace grablet
