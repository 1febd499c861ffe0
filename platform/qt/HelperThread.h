#pragma once

#include <QMetaObject>
#include <QString>
#include <QThread>
#include <memory>
#include <utility>

namespace grablet {

// A thread of its own for one `Worker` (a QObject with a close()), so that what the worker
// waits for (a desktop's answer, a pipe) never holds the thread that owns this. Jobs run in
// the worker's event loop in the order posted; on destruction the worker's close() runs
// there, and only then does the thread end.
template <typename Worker>
class HelperThread {
public:
    // `name`: the thread's name, as debuggers and `ps -L` show it.
    HelperThread(const QString& name, std::unique_ptr<Worker> worker) : worker_(std::move(worker)) {
        thread_.setObjectName(name);
        worker_->moveToThread(&thread_);
        thread_.start();
    }

    ~HelperThread() {
        Worker* worker = worker_.get();
        QMetaObject::invokeMethod(
            worker, [worker] { worker->close(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Returns at once; `job(worker)` runs in the helper thread.
    template <typename Job>
    void post(Job job) {
        Worker* worker = worker_.get();
        QMetaObject::invokeMethod(
            worker, [worker, job = std::move(job)] { job(*worker); }, Qt::QueuedConnection);
    }

private:
    QThread thread_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace grablet
