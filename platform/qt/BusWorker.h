#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <utility>

#include "platform/dbus/OwnBusConnection.h"
#include "platform/posix/HandOver.h"

namespace grablet {

// What every HelperScreenSource worker shares: the HandOver its results go to, and a D-Bus
// connection of its own, made at first use and made afresh after its bus went away (the
// session restarted), so that the next read tries again.
template <typename Result>
class BusWorker : public QObject {
public:
    ~BusWorker() override = default;
    BusWorker(const BusWorker&) = delete;
    BusWorker& operator=(const BusWorker&) = delete;

    // In the helper thread, before it ends: drops what is running and the connection.
    virtual void close() = 0;

protected:
    // `busAddress` empty: the session bus. `connectionName` must be unique in the process.
    BusWorker(HandOver<Result>& result, QString busAddress, QString connectionName)
        : result_(result), bus_(std::move(busAddress), std::move(connectionName)) {}

    // None without a bus; one whose bus went away is closed first and made again.
    QDBusConnection* connection() {
        if (bus_.lost()) close();
        return bus_.get();
    }

    HandOver<Result>& result_;
    OwnBusConnection bus_;
};

}  // namespace grablet
