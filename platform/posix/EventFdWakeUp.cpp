#include "platform/posix/EventFdWakeUp.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace grablet {

EventFdWakeUp::EventFdWakeUp() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

EventFdWakeUp::~EventFdWakeUp() { ::close(fd_); }

void EventFdWakeUp::ring() {
    const std::uint64_t one = 1;
    // Fails only when the counter is full, and then the descriptor is readable anyway.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

void EventFdWakeUp::clear() {
    std::uint64_t count = 0;
    while (::read(fd_, &count, sizeof count) > 0) {
    }
}

}  // namespace grablet
