#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace grablet {

// The hand-over of one `Outcome` from a helper thread to the thread that asked for it. Only
// the request opened last can be answered: an answer to one dropped or replaced is ignored,
// so a late outcome never passes for a newer one. An eventfd is readable while the open
// request has its outcome, so that the asking thread can sleep in its own event loop
// instead of waiting here.
template <typename Outcome>
class HandOver {
public:
    HandOver() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~HandOver() {
        if (fd_ >= 0) ::close(fd_);
    }
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Starts a request and returns its number; drops the one open before.
    std::uint64_t open() {
        const std::lock_guard lock(mutex_);
        ++last_;
        open_ = true;
        outcome_.reset();
        clearFd();
        return last_;
    }

    void drop() {
        const std::lock_guard lock(mutex_);
        ++last_;
        open_ = false;
        outcome_.reset();
        clearFd();
    }

    // Whether `request` is the open request and still unanswered.
    [[nodiscard]] bool isOpen(std::uint64_t request) const {
        const std::lock_guard lock(mutex_);
        return open_ && request == last_ && !outcome_.has_value();
    }

    // Whether a request is open (answered or not).
    [[nodiscard]] bool hasOpen() const {
        const std::lock_guard lock(mutex_);
        return open_;
    }

    // Whether the open request has its outcome.
    [[nodiscard]] bool ready() const {
        const std::lock_guard lock(mutex_);
        return open_ && outcome_.has_value();
    }

    [[nodiscard]] int fd() const { return fd_; }

    void answer(std::uint64_t request, Outcome outcome) {
        {
            const std::lock_guard lock(mutex_);
            if (!open_ || request != last_ || outcome_.has_value()) return;
            outcome_ = std::move(outcome);
            const std::uint64_t one = 1;
            (void)!::write(fd_, &one, sizeof one);
        }
        answered_.notify_all();
    }

    // The helper answers within its own time limit, a timeout being an answer too; the
    // asker waits this much longer only so that a wedged helper cannot hang it.
    static constexpr std::chrono::milliseconds kHelperMargin{2000};

    // Blocks until the open request is answered or `helperTimeout` and the margin have
    // passed, then closes it and returns its outcome (none: the time passed, or no request
    // was open).
    std::optional<Outcome> take(std::chrono::milliseconds helperTimeout) {
        std::unique_lock lock(mutex_);
        const std::uint64_t request = last_;
        answered_.wait_for(lock, helperTimeout + kHelperMargin,
                           [&] { return !open_ || request != last_ || outcome_.has_value(); });
        std::optional<Outcome> outcome;
        if (open_ && request == last_) {
            outcome = std::exchange(outcome_, std::nullopt);
            open_ = false;
            clearFd();
        }
        return outcome;
    }

private:
    void clearFd() {
        std::uint64_t count = 0;
        // Non-blocking: nothing to read is as good as read.
        (void)!::read(fd_, &count, sizeof count);
    }

    int fd_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::uint64_t last_ = 0;
    bool open_ = false;
    std::optional<Outcome> outcome_;
};

}  // namespace grablet
