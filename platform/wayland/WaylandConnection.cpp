#include "platform/wayland/WaylandConnection.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/DescribeSeconds.h"
#include "core/GrabletError.h"
#include "core/ScreenReadError.h"

namespace grablet {

namespace {

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

void SyncDone(void* data, wl_callback* callback, std::uint32_t /*serial*/) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener kSyncListener = {SyncDone};

}  // namespace

WaylandConnection::WaylandConnection(const std::string& display)
    : display_(wl_display_connect(display.empty() ? nullptr : display.c_str())) {
    if (!display.empty()) {
        name_ = display;
    } else {
        const char* env = std::getenv("WAYLAND_DISPLAY");  // NOLINT(concurrency-mt-unsafe)
        name_ = env != nullptr ? env : "wayland-0";
    }
}

WaylandConnection::~WaylandConnection() {
    if (display_ != nullptr) wl_display_disconnect(display_);
}

WaylandConnection::Wait WaylandConnection::flush(std::chrono::steady_clock::time_point deadline) {
    // A full socket (a compositor that reads nothing) answers EAGAIN: wait for room, briefly.
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) return Wait::Lost;
        pollfd p{wl_display_get_fd(display_), POLLOUT, 0};
        const int ready = ::poll(&p, 1, RemainingMs(deadline));
        if (ready == 0) return Wait::TimedOut;
        if (ready < 0 && errno != EINTR) return Wait::Lost;
    }
    return Wait::Done;
}

WaylandConnection::Wait WaylandConnection::dispatchUntil(const std::function<bool()>& done,
                                                         std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (wl_display_dispatch_pending(display_) < 0) return Wait::Lost;
    if (const Wait sent = flush(deadline); sent != Wait::Done) return sent;
    while (!done()) {
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) return Wait::Lost;
        }
        if (done()) {
            wl_display_cancel_read(display_);
            break;
        }
        // Dispatching may have queued requests (a copy after the buffer's description).
        if (const Wait sent = flush(deadline); sent != Wait::Done) {
            wl_display_cancel_read(display_);
            return sent;
        }
        pollfd p{wl_display_get_fd(display_), POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&p, 1, RemainingMs(deadline));
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            wl_display_cancel_read(display_);
            return ready == 0 ? Wait::TimedOut : Wait::Lost;
        }
        if (wl_display_read_events(display_) < 0) return Wait::Lost;
        if (wl_display_dispatch_pending(display_) < 0) return Wait::Lost;
    }
    return Wait::Done;
}

WaylandConnection::Wait WaylandConnection::roundtrip(std::chrono::milliseconds timeout) {
    bool answered = false;
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &kSyncListener, &answered);
    const Wait result = dispatchUntil([&answered] { return answered; }, timeout);
    // Unanswered: the callback must not write into `answered` once this frame is gone.
    if (!answered) wl_callback_destroy(callback);
    return result;
}

void WaylandConnection::await(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                              const std::string& what) {
    switch (dispatchUntil(done, timeout)) {
        case Wait::Done:
            return;
        case Wait::TimedOut:
            throw ScreenReadError("the compositor did not " + what + " within " +
                                  DescribeSeconds(timeout));
        case Wait::Lost:
            break;
    }
    throw ScreenReadError(lostReason());
}

void WaylandConnection::sync(std::chrono::milliseconds timeout) {
    bool answered = false;
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &kSyncListener, &answered);
    try {
        await([&answered] { return answered; }, timeout, "answer");
    } catch (...) {
        // The callback must not write into `answered` once this frame is gone.
        if (!answered) wl_callback_destroy(callback);
        throw;
    }
}

std::string WaylandConnection::lostReason() const {
    const int error = wl_display_get_error(display_);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        return "the compositor reported protocol error " + std::to_string(code) + " on " +
               (interface != nullptr ? interface->name : "an object");
    }
    if (error != 0)
        return std::string("the connection to the compositor broke: ") +
               std::strerror(error);  // NOLINT(concurrency-mt-unsafe)
    return "the connection to the compositor broke";
}

void WaylandConnection::requireConnected() const {
    if (!connected()) {
        throw GrabletError("Unable to connect to the Wayland display \"" + name_ + "\"");
    }
}

void WaylandConnection::awaitGlobals(std::chrono::milliseconds timeout) {
    for (int i = 0; i < 2; ++i) {
        if (roundtrip(timeout) != Wait::Done) {
            throw GrabletError("The Wayland compositor on \"" + name_ + "\" did not answer");
        }
    }
}

}  // namespace grablet
