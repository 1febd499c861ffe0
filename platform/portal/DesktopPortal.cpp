#include "platform/portal/DesktopPortal.h"

namespace grablet {

namespace {

QDBusMessage BusCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

}  // namespace

QString DesktopPortal::Service() { return QStringLiteral("org.freedesktop.portal.Desktop"); }

QString DesktopPortal::Path() { return QStringLiteral("/org/freedesktop/portal/desktop"); }

QDBusMessage DesktopPortal::OwnerQuery() {
    QDBusMessage query = BusCall(QStringLiteral("GetNameOwner"));
    query << Service();
    return query;
}

QDBusMessage DesktopPortal::StartQuery() {
    QDBusMessage query = BusCall(QStringLiteral("StartServiceByName"));
    query << Service() << 0U;
    return query;
}

}  // namespace grablet
