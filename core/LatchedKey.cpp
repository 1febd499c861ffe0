#include "core/LatchedKey.h"

namespace grablet {

bool LatchedKey::press() {
    // A press while the key is down is the desktop's key repeat (GNOME repeats its shortcut's
    // Activated while Print is held): the held key already reads as down, and latching the
    // repeat would let it outlive the release, a capture after the key is up.
    if (!down_) pressedSinceRead_ = true;
    down_ = true;
    return notify();
}

bool LatchedKey::release() {
    down_ = false;
    releasedSinceRead_ = true;
    return notify();
}

bool LatchedKey::notify() {
    const bool wake = !pending_;
    pending_ = true;
    return wake;
}

bool LatchedKey::read() {
    const bool down = down_ || pressedSinceRead_;
    pressedSinceRead_ = false;
    releasedAtLastRead_ = releasedSinceRead_;
    releasedSinceRead_ = false;
    pending_ = false;
    return down;
}

void LatchedKey::forgetPresses() {
    pressedSinceRead_ = false;
    releasedSinceRead_ = false;
    releasedAtLastRead_ = false;
    pending_ = false;
}

void LatchedKey::letGo() {
    down_ = false;
    forgetPresses();
}

}  // namespace grablet
