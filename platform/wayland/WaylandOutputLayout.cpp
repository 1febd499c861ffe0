#include "platform/wayland/WaylandOutputLayout.h"

#include "core/ScreenReadError.h"

namespace grablet {

WaylandOutputLayout::WaylandOutputLayout(const std::string& display,
                                         std::chrono::milliseconds answerTime)
    : connection_(display), answerTime_(answerTime) {
    globals_.await(answerTime_);
}

std::vector<OutputGeometry> WaylandOutputLayout::outputs() {
    try {
        return outputs_.layout(answerTime_);
    } catch (const ScreenReadError&) {
        return {};
    }
}

}  // namespace grablet
