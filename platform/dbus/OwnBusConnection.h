#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>

namespace grablet {

// A D-Bus connection of one helper's own, to the session bus or a bus at an address, under
// a name unique in the process. Made when first asked for and kept until drop(): Qt keeps a
// named connection until it is disconnected by that name, which drop() and the destructor
// do.
class OwnBusConnection {
public:
    // `address` empty: the session bus.
    OwnBusConnection(QString address, QString name);
    ~OwnBusConnection();
    OwnBusConnection(const OwnBusConnection&) = delete;
    OwnBusConnection& operator=(const OwnBusConnection&) = delete;

    // The connection, made first if there is none; nullptr while the bus cannot be reached.
    QDBusConnection* get();
    // The connection made before, while it is connected; never makes one.
    [[nodiscard]] QDBusConnection* current();
    // Whether the bus of the connection made before has gone away (a session restarted).
    [[nodiscard]] bool lost() const;
    void drop();

private:
    QString address_;
    QString name_;
    std::optional<QDBusConnection> connection_;
};

}  // namespace grablet
