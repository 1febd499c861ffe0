#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/ScreenReadError.h"
#include "core/ScreenSource.h"
#include "platform/posix/HandOver.h"
#include "platform/qt/HelperThread.h"

namespace grablet {

// A screen source whose reads are made by a `Worker` on a thread of its own (HelperThread),
// over a D-Bus connection of the worker's own, so that the thread that asks never waits for
// the desktop: request() posts the read and returns; the worker's `Result` comes back in a
// HandOver, whose eventfd is readyFd(); take() then returns at once. Only the open read can
// be answered, so a late answer never passes for a newer read. The KWin and portal sources
// are this with their own worker and their own way from a result to a frame.
//
// `Worker` is made as Worker(HandOver<Result>&, busAddress, connectionName). Needs a
// QCoreApplication. `busAddress` empty: the session bus.
template <typename Worker, typename Result>
class HelperScreenSource : public ScreenSource {
public:
    ~HelperScreenSource() override = default;
    HelperScreenSource(const HelperScreenSource&) = delete;
    HelperScreenSource& operator=(const HelperScreenSource&) = delete;

    [[nodiscard]] bool ready() override { return result_.ready(); }
    [[nodiscard]] int readyFd() const override { return result_.fd(); }

protected:
    // `name`: the thread's, and with this object's address the connection's.
    HelperScreenSource(const QString& name, std::chrono::milliseconds timeout,
                       const std::string& busAddress)
        : timeout_(timeout),
          helper_(name, std::make_unique<Worker>(result_, QString::fromStdString(busAddress),
                                                 QStringLiteral("%1-%2").arg(name).arg(
                                                     reinterpret_cast<quintptr>(this), 0, 16))) {}
    // Opens a read, dropping any before it, and runs `job(worker, read, timeout)` on the
    // helper thread; the worker answers `read` within `timeout`.
    template <typename Job>
    void post(Job job) {
        const std::uint64_t read = result_.open();
        const std::chrono::milliseconds timeout = timeout_;
        helper_.post(
            [read, timeout, job = std::move(job)](Worker& worker) { job(worker, read, timeout); });
    }

    // The open read's result, requesting one first where none is open (then it blocks until
    // the worker answers); a worker that never answered is a ScreenReadError(`unfinished`).
    [[nodiscard]] Result take(const std::string& unfinished) {
        if (!result_.hasOpen()) request();
        std::optional<Result> outcome = result_.take(timeout_);
        if (!outcome) throw ScreenReadError(unfinished);
        return std::move(*outcome);
    }

    // Drops the open read; its answer, should it still come, is ignored.
    void dropRead() { result_.drop(); }

    // Runs `job(worker)` on the helper thread, after what was posted before, without
    // opening a read.
    template <typename Job>
    void postToWorker(Job job) {
        helper_.post(std::move(job));
    }

private:
    std::chrono::milliseconds timeout_;
    HandOver<Result> result_;
    HelperThread<Worker> helper_;
};

}  // namespace grablet
