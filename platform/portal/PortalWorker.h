#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/AppIdRegistration.h"
#include "platform/portal/PortalRequest.h"
#include "platform/portal/PortalResult.h"
#include "platform/posix/HandOver.h"
#include "platform/qt/BusWorker.h"

namespace grablet {

// Asks org.freedesktop.portal.Screenshot for pictures over a D-Bus connection of its own,
// one PortalRequest per read, after giving each portal process the program's app id on that
// connection (PortalRegistry), so that the desktop's permission dialog names Grablet and
// keeps the user's answer under its name. Lives in a helper thread whose event loop
// receives the answers and runs the timeouts, so that the thread that asked never waits.
// The timeout bounds the desktop taking the call; the answer after that (a person at a
// permission dialog) is waited for as long as the desktop holds the request. Every verified
// answer has its picture file taken and removed (TakePictureFile), even one that comes
// after the timeout or after the read was dropped: a request that timed out or was closed
// keeps listening for kLinger.
class PortalWorker : public BusWorker<PortalResult> {
    Q_OBJECT
public:
    // `busAddress` empty: the session bus. `connectionName` must be unique in the process.
    PortalWorker(HandOver<PortalResult>& result, QString busAddress, QString connectionName);
    ~PortalWorker() override;

    // In the helper thread: starts read `id`; its outcome goes to `result` within `timeout`.
    void request(std::uint64_t id, std::chrono::milliseconds timeout);
    // In the helper thread, when the capture is switched off: Request.Close to the portal
    // for every request it still holds (its dialog goes away); the connection stays for
    // the next read.
    void closeRequests();
    // In the helper thread, before it ends: closes the portal's open requests
    // (Request.Close) and drops the connection.
    void close() override;

    // GNOME's portal gives up on its permission dialog after 25 s.
    static constexpr std::chrono::seconds kLinger{60};

private:
    void registerThenAsk(std::uint64_t id, std::chrono::milliseconds timeout);
    void ask(std::uint64_t id, std::chrono::milliseconds timeout);
    void answered(std::uint64_t id, std::chrono::milliseconds timeout,
                  const PortalRequest::Outcome& outcome);
    void takePicture(std::uint64_t id, const QVariantMap& results);

    void fail(std::uint64_t id, std::string reason);

    // The portal process (its unique name) our app id went to on this connection.
    QString namedAt_;
    AppIdRegistration registration_ = AppIdRegistration::NotOffered;
    std::string registrationError_;
};

}  // namespace grablet
