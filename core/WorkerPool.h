#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace grablet {

// Threads kept for the program's life that help the calling thread with the numbered jobs
// of one call at a time.
// Between calls they sleep on a condition variable: no timer, no polling, so an idle
// program arms no wake-ups for them.
class WorkerPool {
public:
    // `threads` may be 0: run() then does every job on the calling thread.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    [[nodiscard]] unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

    // Runs job(0) … job(count - 1) on the pool's threads and the calling thread, lowest
    // number first, and calls inOrder(i) on the calling thread for each i in order as soon as
    // job i has ended, so that the caller's part overlaps the jobs still running. Returns
    // once every job started has ended; the first exception of a job or of inOrder is
    // rethrown then, and jobs not yet started are dropped.
    void run(std::size_t count, const std::function<void(std::size_t)>& job,
             const std::function<void(std::size_t)>& inOrder);

private:
    void work();
    // Runs the next job with the lock released; `lock` holds mutex_ before and after.
    void runOne(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable progress_;
    // The call in progress, guarded by mutex_.
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    std::size_t running_ = 0;
    std::vector<char> done_;
    std::exception_ptr failure_;
    bool stopping_ = false;
};

}  // namespace grablet
