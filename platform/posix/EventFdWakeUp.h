#pragma once

#include "core/WakeUp.h"

namespace grablet {

// The wake-up of Print words that arrive by themselves (a bus signal, a socket read on the
// GUI thread): an eventfd, readable from ring() until clear().
class EventFdWakeUp final : public WakeUp {
public:
    // Throws std::system_error when the system has no descriptor to give.
    EventFdWakeUp();
    ~EventFdWakeUp() override;
    EventFdWakeUp(const EventFdWakeUp&) = delete;
    EventFdWakeUp& operator=(const EventFdWakeUp&) = delete;

    void ring() override;
    void clear() override;
    [[nodiscard]] int fd() const override { return fd_; }

private:
    int fd_;
};

}  // namespace grablet
