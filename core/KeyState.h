#pragma once

#include "core/KeySource.h"

namespace grablet {

// The Print key as the capture switch reads it. The key itself comes from wherever the
// desktop tells of it: the X server (also while other programs have grabbed the key),
// Windows' raw input, the desktop's shortcuts portal, the compositor that ran its capture
// binding, or a `grablet --capture` call; PrintInput joins them into this one reading.
class KeyState {
public:
    virtual ~KeyState() = default;

    // Starts following the key (capture switched on). A key already held now counts as down.
    virtual void arm() = 0;
    // Stops following the key; afterwards no source is asked anything, and presses that
    // still come do not count.
    virtual void disarm() = 0;

    // Whether Print is down now, or went down since the previous call (so that a tap shorter
    // than a tick is not lost). Reads whatever events are waiting first; in Polling mode it
    // asks the system for the key's state. Returns false when not armed or the source is
    // Lost.
    [[nodiscard]] virtual bool printDown() = 0;
    // Whether the key went up between the read before the last printDown() and its end, even
    // if it went down again since: a tap handed over as a press and a release at once is a
    // new press. Sources that only see the state at each read never report this.
    [[nodiscard]] virtual bool releasedAtLastRead() const { return false; }
    // The key is taken as up until its next press, whatever the source last said: a
    // desktop dialog that took the keyboard while the user answered it kept the release
    // from us. Sources that read the key's state itself at each read have nothing to drop.
    virtual void letGo() {}

    // How the state is obtained right now; may change after printDown() (a broken X event
    // stream falls back to polling, a dead X connection becomes Lost).
    [[nodiscard]] virtual KeySource source() const = 0;
    // Descriptor to watch for readability in Events mode; -1 otherwise.
    [[nodiscard]] virtual int eventFd() const = 0;
};

}  // namespace grablet
