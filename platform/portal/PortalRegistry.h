#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>

class QObject;

namespace grablet {

// Tells the desktop portal which application a connection belongs to (appid::kAppId, the
// desktop file's name and the program's bus name). A program started from
// a terminal or an autostart entry has no app id of its own, and newer portals (1.21+) refuse
// it a shortcuts session; GNOME's Settings discards its binding request. Portals from 1.19.3
// on take the id through org.freedesktop.host.portal.Registry, but only as the first portal
// call of the connection, so whoever makes the first call on a connection registers first.
// Older portals (Debian 12's 1.16) lack the interface: the program goes on without an id.
class PortalRegistry {
public:
    enum class Outcome {
        Registered,
        // The portal predates the registry (or there is no portal): nothing to do.
        NotOffered,
        // The portal has the registry and said no; later calls run without an app id.
        Refused,
    };

    // Waits for the portal; for helper threads that own their connection.
    static Outcome Register(const QDBusConnection& bus);
    // Returns at once; `done` runs on `context`'s thread once the portal has answered.
    static void RegisterAsync(const QDBusConnection& bus, QObject* context,
                              std::function<void(Outcome, const QString& error)> done);
};

}  // namespace grablet
