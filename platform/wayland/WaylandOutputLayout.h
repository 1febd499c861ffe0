#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/OutputLayoutSource.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandGlobals.h"
#include "platform/wayland/WaylandOutputs.h"

namespace grablet {

// The compositor's monitors as xdg-output lays them out (logical place and size, name,
// scale, turn), over a connection of its own kept for the program's life: for a route that
// copies through something else but must say which monitor. Nothing reads the connection
// between calls; what changed meanwhile is taken in at the next outputs(). No Wayland
// compositor marks a monitor primary, so none here is.
class WaylandOutputLayout : public OutputLayoutSource {
public:
    // How long outputs() waits for the compositor before it reports no monitors.
    static constexpr std::chrono::milliseconds kAnswerTime{2000};

    // `display` empty = $WAYLAND_DISPLAY. Throws GrabletError when no connection can be made
    // or the compositor does not answer.
    explicit WaylandOutputLayout(const std::string& display = {},
                                 std::chrono::milliseconds answerTime = kAnswerTime);
    ~WaylandOutputLayout() override = default;
    WaylandOutputLayout(const WaylandOutputLayout&) = delete;
    WaylandOutputLayout& operator=(const WaylandOutputLayout&) = delete;

    // Empty when the compositor stopped answering.
    [[nodiscard]] std::vector<OutputGeometry> outputs() override;

private:
    WaylandConnection connection_;
    std::chrono::milliseconds answerTime_;
    WaylandOutputs outputs_{connection_};
    WaylandGlobals globals_{connection_, outputs_};
};

}  // namespace grablet
