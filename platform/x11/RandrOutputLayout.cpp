#include "platform/x11/RandrOutputLayout.h"

#include "core/GrabletError.h"

namespace grablet {

namespace {

const XcbConnection& Opened(const XcbConnection& connection) {
    if (connection.hasError() || connection.screen() == nullptr) {
        throw GrabletError("cannot open the X display \"" + connection.name() + "\"");
    }
    return connection;
}

}  // namespace

RandrOutputLayout::RandrOutputLayout(const std::string& display)
    : connection_(display), monitors_(Opened(connection_).get(), connection_.screen()->root) {}

std::vector<OutputGeometry> RandrOutputLayout::outputs() {
    if (connection_.hasError()) return {};
    return monitors_.read();
}

}  // namespace grablet
