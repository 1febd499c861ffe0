#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace grablet::test {

// Lets Qt's loop deliver D-Bus traffic until `done` holds. The bound only ends a test that
// would otherwise hang; nothing depends on how long the wait takes.
inline bool WaitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace grablet::test
