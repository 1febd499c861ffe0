#include "platform/kwin/KWinWorker.h"

#include <utility>

#include "platform/kwin/KWinCapture.h"

namespace grablet {

KWinWorker::KWinWorker(HandOver<KWinResult>& result, QString busAddress, QString connectionName)
    : BusWorker(result, std::move(busAddress), std::move(connectionName)) {}

KWinWorker::~KWinWorker() { close(); }

void KWinWorker::dropCaptures() {
    // Closing a read's pipe is all KWin needs to give up writing it.
    qDeleteAll(findChildren<KWinCapture*>(Qt::FindDirectChildrenOnly));
}

void KWinWorker::close() {
    // A bus that went away is tried afresh at the next read, and KWin there may be another
    // version.
    dropCaptures();
    version_.reset();
    bus_.drop();
}

void KWinWorker::request(std::uint64_t id, std::optional<OutputGeometry> monitor,
                         std::chrono::milliseconds timeout) {
    dropCaptures();
    QDBusConnection* bus = connection();
    if (bus == nullptr) {
        KWinResult outcome;
        outcome.reason = "no session bus (start Grablet from within the desktop session)";
        result_.answer(id, std::move(outcome));
        return;
    }
    if (!monitor || monitor->width <= 0 || monitor->height <= 0) {
        KWinResult outcome;
        outcome.reason =
            "the desktop lists no monitor (neither XWayland's RandR nor the compositor's "
            "xdg-output), so where the primary one lies is unknown";
        result_.answer(id, std::move(outcome));
        return;
    }
    auto* capture = new KWinCapture(
        *bus, version_, std::move(*monitor), timeout,
        [this, id](KWinResult outcome) { result_.answer(id, std::move(outcome)); }, this);
    capture->start();
}

}  // namespace grablet
