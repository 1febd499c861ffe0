#pragma once

#include "core/SessionFacts.h"

namespace grablet {

enum class Session {
    X11,      // an X server of its own: its root is the screen
    Wayland,  // a compositor, or XWayland in front of one
    None,     // nothing to show a window on
};

// Which kind of desktop session the program runs in, from what answered at start-up. A
// compositor that answers makes it Wayland; an X display that is XWayland does too, even
// when only DISPLAY reached the program (ssh, a terminal multiplexer), since its root reads
// black wherever native windows are. A WAYLAND_DISPLAY nobody answers on counts for nothing.
Session SessionChoice(const SessionFacts& facts);

}  // namespace grablet
