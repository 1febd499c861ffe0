#pragma once

#include "core/SessionFacts.h"

namespace grablet {

// Where the KWin route learns the places of the screens KWin names by their logical
// rectangles.
enum class KWinLayout {
    // XWayland's (or a plain X session's) RandR monitors: the same rectangles, with the
    // desktop's primary flag, which Wayland never tells a client.
    RandR,
    // xdg-output on a Wayland connection of the program's own: the same places and sizes,
    // for a session with no X display to ask.
    WaylandOutputs,
};

KWinLayout ChooseKWinLayout(const SessionFacts& facts);

}  // namespace grablet
