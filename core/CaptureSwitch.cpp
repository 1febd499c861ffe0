#include "core/CaptureSwitch.h"

#include <utility>

namespace grablet {

CaptureSwitch::CaptureSwitch(KeyState& key, Capture capture, Release release, Sleeper& sleeper,
                             ScreenRead read)
    : key_(key),
      capture_(std::move(capture)),
      release_(std::move(release)),
      sleeper_(sleeper),
      read_(std::move(read)) {}

bool CaptureSwitch::toggle() {
    if (on_) {
        on_ = false;
        keyMayBeDown_ = false;
        waitingForRelease_ = false;
        requesting_ = false;
        held_ = false;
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
    // Read even while a screen read is open, so that key events do not pile up unseen.
    const bool down = key_.printDown();
    const bool released = key_.releasedAtLastRead();
    // A press that began since the last reading: the key was up then, or went up since.
    const bool pressed = down && (!held_ || released);
    keyMayBeDown_ = down;
    held_ = down && !released;
    // A press and release that came together (a handed-over tap) were a release first: a
    // failure before them must not swallow the press.
    if (!down || released) waitingForRelease_ = false;
    if (requesting_) {
        if (!read_.ready()) {
            if (pressed && !toldOfWaiting_) {
                toldOfWaiting_ = true;
                tell(PressNotTaken::DesktopStillAnswering);
            }
            return;
        }
        requesting_ = false;
        if (now_ && now_() - requestedAt_ > kAnsweredByAPerson) letGoOfKey();
        try {
            capture();
        } catch (...) {
            // A refusal may come from the desktop's dialog just as well, and quickly: the
            // release went to it. A key really still held presses anew with its next repeat.
            letGoOfKey();
            waitingForRelease_ = false;
            throw;
        }
        return;
    }
    if (!down || busy_ || waitingForRelease_) return;
    if (errorShown_) {
        // The press is answered by the message it would otherwise have failed into; a key
        // held on is one press.
        waitingForRelease_ = held_;
        tell(PressNotTaken::ErrorShown);
        return;
    }
    if (read_.request) {
        if (now_) requestedAt_ = now_();
        read_.request();
        if (!read_.ready()) {
            requesting_ = true;
            toldOfWaiting_ = false;
            return;
        }
    }
    capture();
}

void CaptureSwitch::capture() {
    // A key still held when the capture fails must not fail again before the user has let
    // go; a key already up (a tap, or a desktop that answered long after the press) leaves
    // the next press free.
    waitingForRelease_ = held_;
    capture_(directory_);
    waitingForRelease_ = false;
    busy_ = true;
    sleeper_.sleep(kPause);
    busy_ = false;
}

void CaptureSwitch::letGoOfKey() {
    key_.letGo();
    held_ = false;
    keyMayBeDown_ = false;
}

void CaptureSwitch::tell(PressNotTaken why) {
    if (unanswered_) unanswered_(why);
}

bool CaptureSwitch::ticksNeeded() const {
    if (!on_) return false;
    switch (key_.source()) {
        case KeySource::Polling:
            return true;
        case KeySource::Events:
            // The screen read's answer wakes the shell through its own descriptor. A release
            // after a failure arrives as an event; a held key needs the ticks for one capture
            // a second.
            if (requesting_) return false;
            return busy_ || (keyMayBeDown_ && !waitingForRelease_);
        case KeySource::Lost:
            return false;
    }
    return false;
}

}  // namespace grablet
