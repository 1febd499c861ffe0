#include "core/CaptureSwitch.h"

#include <utility>

namespace grablet {

CaptureSwitch::CaptureSwitch(KeyState& key, Capture capture, Release release, Sleeper& sleeper)
    : key_(key), capture_(std::move(capture)), release_(std::move(release)), sleeper_(sleeper) {}

bool CaptureSwitch::toggle() {
    if (on_) {
        on_ = false;
        keyMayBeDown_ = false;
        waitingForRelease_ = false;
        key_.disarm();
        release_();
    } else {
        on_ = true;
        waitingForRelease_ = false;
        key_.arm();
        // The first tick, one interval after switching on, reads the key as polling would.
        keyMayBeDown_ = true;
    }
    return on_;
}

void CaptureSwitch::tick() {
    if (!on_) return;
    const bool down = key_.printDown();
    keyMayBeDown_ = down;
    if (!down) {
        waitingForRelease_ = false;
        return;
    }
    if (busy_ || waitingForRelease_) return;
    // Stays set if the capture throws: a key still held (or the error dialog's own loop
    // ticking) must not fail again before the user has let go.
    waitingForRelease_ = true;
    capture_(directory_);
    waitingForRelease_ = false;
    busy_ = true;
    sleeper_.sleep(kPause);
    busy_ = false;
}

bool CaptureSwitch::ticksNeeded() const {
    if (!on_) return false;
    switch (key_.source()) {
        case KeySource::Polling:
            return true;
        case KeySource::Events:
            // A release after a failure arrives as an event; a held key needs the ticks
            // for one capture a second.
            return busy_ || (keyMayBeDown_ && !waitingForRelease_);
        case KeySource::Lost:
            return false;
    }
    return false;
}

}  // namespace grablet
