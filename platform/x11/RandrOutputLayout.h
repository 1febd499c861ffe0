#pragma once

#include <string>

#include "core/OutputLayoutSource.h"
#include "platform/x11/RandrMonitors.h"
#include "platform/x11/XcbConnection.h"

namespace grablet {

// The monitors as XWayland's RandR lists them (RandrMonitors), over an X connection of its
// own. The compositor gives XWayland its logical layout, and marks a primary monitor there
// where it has one. Empty when the server offers no RandR or no longer answers.
class RandrOutputLayout : public OutputLayoutSource {
public:
    // `display` empty = $DISPLAY. Throws GrabletError when no connection can be made.
    explicit RandrOutputLayout(const std::string& display = {});

    [[nodiscard]] std::vector<OutputGeometry> outputs() override;

private:
    XcbConnection connection_;
    RandrMonitors monitors_;
};

}  // namespace grablet
