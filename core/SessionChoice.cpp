#include "core/SessionChoice.h"

namespace grablet {

Session SessionChoice(const SessionFacts& facts) {
    if (facts.waylandDisplay) return Session::Wayland;
    if (!facts.xDisplay) return Session::None;
    return facts.xDisplayIsXWayland ? Session::Wayland : Session::X11;
}

}  // namespace grablet
