#include "core/WorkerPool.h"

namespace grablet {

WorkerPool::WorkerPool(unsigned threads) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (job_ != nullptr && next_ < count_); });
        if (stopping_) {
            return;
        }
        runOne(lock);
    }
}

void WorkerPool::runOne(std::unique_lock<std::mutex>& lock) {
    const std::size_t index = next_++;
    const auto* job = job_;
    ++running_;
    lock.unlock();
    std::exception_ptr failure;
    try {
        (*job)(index);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    --running_;
    done_[index] = 1;
    if (failure && !failure_) {
        failure_ = failure;
        // What is left would be thrown away.
        next_ = count_;
    }
    progress_.notify_all();
}

void WorkerPool::run(std::size_t count, const std::function<void(std::size_t)>& job,
                     const std::function<void(std::size_t)>& inOrder) {
    if (threads_.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            job(i);
            inOrder(i);
        }
        return;
    }
    std::unique_lock lock(mutex_);
    done_.assign(count, 0);
    job_ = &job;
    count_ = count;
    next_ = 0;
    failure_ = nullptr;
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    std::exception_ptr failure;
    for (std::size_t i = 0; i < count && !failure; ++i) {
        // The caller takes jobs too while it waits, so that a busy machine that is slow to
        // schedule the pool's threads costs no more than encoding alone.
        while (done_[i] == 0 && failure_ == nullptr) {
            if (next_ < count_) {
                runOne(lock);
            } else {
                progress_.wait(lock);
            }
        }
        if (failure_) {
            failure = failure_;
            break;
        }
        lock.unlock();
        try {
            inOrder(i);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
    }
    // Nothing may still use the caller's job or buffers once we return.
    next_ = count_;
    progress_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
    count_ = 0;
    lock.unlock();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace grablet
