#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "core/OutputGeometry.h"
#include "platform/kwin/KWinResult.h"
#include "platform/posix/HandOver.h"
#include "platform/qt/BusWorker.h"

namespace grablet {

// Asks KWin's org.kde.KWin.ScreenShot2 for the primary monitor over a D-Bus connection of
// its own, one KWinCapture per read. Lives in a helper thread whose event loop receives the
// replies and the pixels and runs the timeouts, so that the thread that asked never waits.
class KWinWorker : public BusWorker<KWinResult> {
    Q_OBJECT
public:
    // `busAddress` empty: the session bus. `connectionName` must be unique in the process.
    KWinWorker(HandOver<KWinResult>& result, QString busAddress, QString connectionName);
    ~KWinWorker() override;

    // In the helper thread: starts read `id` of `monitor` (none: XWayland listed none),
    // dropping any still running; its outcome goes to `result` within `timeout`.
    void request(std::uint64_t id, std::optional<OutputGeometry> monitor,
                 std::chrono::milliseconds timeout);
    // In the helper thread, before it ends: drops the running read and the connection.
    void close() override;

private:
    void dropCaptures();

    // The interface's Version, read once per connection.
    std::optional<unsigned> version_;
};

}  // namespace grablet
