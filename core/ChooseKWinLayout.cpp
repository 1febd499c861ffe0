#include "core/ChooseKWinLayout.h"

namespace grablet {

KWinLayout ChooseKWinLayout(const SessionFacts& facts) {
    if (facts.xDisplayIsXWayland || !facts.waylandDisplay) {
        return KWinLayout::RandR;
    }
    return KWinLayout::WaylandOutputs;
}

}  // namespace grablet
