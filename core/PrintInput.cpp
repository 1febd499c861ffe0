#include "core/PrintInput.h"

namespace grablet {

void PrintInput::bindingRan(TimePoint now, TimePoint heardAfter) {
    if (pairing_.bindingRan(now, heardAfter)) tap();
}

void PrintInput::commandCame(TimePoint now) {
    // The compositor's word about the binding that started this call may wait unread; it
    // comes first, so that the call pairs with it instead of counting twice.
    for (PressSource* source : sources_) source->readPending(*this);
    if (pairing_.commandCame(now)) tap();
}

void PrintInput::tap() {
    press();
    release();
}

void PrintInput::change(bool (LatchedKey::*keyEvent)()) {
    const bool wasDown = latch_.isDown();
    const bool becamePending = (latch_.*keyEvent)();
    if (armed_ && !reading_ && (becamePending || wasDown != latch_.isDown())) wakeUp_.ring();
}

void PrintInput::readSources() {
    reading_ = true;
    for (PressSource* source : sources_) source->readPending(*this);
    reading_ = false;
}

void PrintInput::arm() {
    armed_ = true;
    // Presses while switched off do not count; a key held right now does.
    latch_.forgetPresses();
    reading_ = true;
    for (PressSource* source : sources_) source->arm(*this);
    reading_ = false;
    wakeUp_.clear();
}

void PrintInput::disarm() {
    armed_ = false;
    for (PressSource* source : sources_) source->disarm(*this);
    latch_.forgetPresses();
    wakeUp_.clear();
}

bool PrintInput::printDown() {
    if (!armed_) return false;
    wakeUp_.clear();
    readSources();
    const bool down = latch_.read();
    return open_ && down;
}

bool PrintInput::releasedAtLastRead() const { return open_ && latch_.releasedAtLastRead(); }

KeySource PrintInput::source() const {
    if (!armed_) return KeySource::Lost;
    // Words that come on their own always wake the reader; a source that must be polled
    // needs the ticks, and one that is gone changes nothing.
    if (sources_.empty()) return KeySource::Events;
    KeySource mode = KeySource::Lost;
    for (const PressSource* source : sources_) {
        const KeySource own = source->mode();
        if (own == KeySource::Polling) return KeySource::Polling;
        if (own == KeySource::Events) mode = KeySource::Events;
    }
    return mode;
}

int PrintInput::eventFd() const { return source() == KeySource::Events ? wakeUp_.fd() : -1; }

}  // namespace grablet
