#pragma once

#include <QDBusMessage>
#include <QString>

namespace grablet {

// The desktop portal's well-known name and object, and the bus's questions about who serves
// it: the one place every portal call (screenshots, shortcuts, the app's registration) takes
// them from.
class DesktopPortal {
public:
    // org.freedesktop.portal.Desktop
    [[nodiscard]] static QString Service();
    // /org/freedesktop/portal/desktop
    [[nodiscard]] static QString Path();
    // The bus's GetNameOwner for Service(): the unique name whose answers and signals alone
    // are taken for the portal's.
    [[nodiscard]] static QDBusMessage OwnerQuery();
    // The bus's StartServiceByName for Service(), for a portal not running yet.
    [[nodiscard]] static QDBusMessage StartQuery();
};

}  // namespace grablet
