#include "platform/portal/PortalShortcutKeyState.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace grablet {

namespace {

int OpenEventFd() {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    return fd;
}

}  // namespace

PortalShortcutKeyState::PortalShortcutKeyState(const QDBusConnection& bus, QString desktop,
                                               QObject* parent)
    : QObject(parent), eventFd_(OpenEventFd()), bus_(bus), desktop_(std::move(desktop)) {}

PortalShortcutKeyState::~PortalShortcutKeyState() {
    // The session's last signals (a release) must not reach a half-destroyed latch.
    session_.reset();
    ::close(eventFd_);
}

void PortalShortcutKeyState::bindPrint() {
    if (session_) return;
    session_ = std::make_unique<ShortcutSession>(bus_, desktop_);
    connect(session_.get(), &ShortcutSession::pressed, this,
            [this] { change(&LatchedKey::press); });
    connect(session_.get(), &ShortcutSession::released, this,
            [this] { change(&LatchedKey::release); });
    connect(session_.get(), &ShortcutSession::printBinding, this,
            &PortalShortcutKeyState::printBinding);
}

void PortalShortcutKeyState::arm() {
    armed_ = true;
    // Presses while switched off do not count; a key held right now does.
    latch_.forgetPresses();
    drainEventFd();
}

void PortalShortcutKeyState::disarm() {
    armed_ = false;
    latch_.forgetPresses();
    drainEventFd();
}

bool PortalShortcutKeyState::printDown() {
    if (!armed_) return false;
    drainEventFd();
    return latch_.read();
}

KeySource PortalShortcutKeyState::source() const {
    return armed_ ? KeySource::Events : KeySource::Lost;
}

int PortalShortcutKeyState::eventFd() const { return armed_ ? eventFd_ : -1; }

void PortalShortcutKeyState::pressOnce() {
    change(&LatchedKey::press);
    change(&LatchedKey::release);
}

void PortalShortcutKeyState::drainEventFd() {
    std::uint64_t count = 0;
    while (::read(eventFd_, &count, sizeof count) > 0) {
    }
}

void PortalShortcutKeyState::change(bool (LatchedKey::*keyEvent)()) {
    // The held state is followed also while disarmed, so that arm() knows it.
    const bool wake = (latch_.*keyEvent)();
    if (!armed_ || !wake) return;
    const std::uint64_t one = 1;
    // Fails only when the counter is full, and then the descriptor is readable anyway.
    [[maybe_unused]] const ssize_t written = ::write(eventFd_, &one, sizeof one);
}

}  // namespace grablet
