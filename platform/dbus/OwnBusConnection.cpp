#include "platform/dbus/OwnBusConnection.h"

#include <utility>

namespace grablet {

OwnBusConnection::OwnBusConnection(QString address, QString name)
    : address_(std::move(address)), name_(std::move(name)) {}

OwnBusConnection::~OwnBusConnection() { drop(); }

QDBusConnection* OwnBusConnection::get() {
    if (!connection_) {
        connection_ = address_.isEmpty()
                          ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)
                          : QDBusConnection::connectToBus(address_, name_);
    }
    return current();
}

QDBusConnection* OwnBusConnection::current() {
    return connection_ && connection_->isConnected() ? &*connection_ : nullptr;
}

bool OwnBusConnection::lost() const { return connection_ && !connection_->isConnected(); }

void OwnBusConnection::drop() {
    if (!connection_) return;
    connection_.reset();
    QDBusConnection::disconnectFromBus(name_);
}

}  // namespace grablet
