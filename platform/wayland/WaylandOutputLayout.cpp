#include "platform/wayland/WaylandOutputLayout.h"

#include <wayland-client.h>

#include "core/ScreenReadError.h"

namespace grablet {

WaylandOutputLayout::WaylandOutputLayout(const std::string& display,
                                         std::chrono::milliseconds answerTime)
    : connection_(display), answerTime_(answerTime) {
    connection_.requireConnected();
    static const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
    registry_ = wl_display_get_registry(connection_.get());
    wl_registry_add_listener(registry_, &listener, this);
    try {
        connection_.awaitGlobals(answerTime_);
    } catch (...) {
        // A refusal runs no destructor: the registry goes here.
        wl_registry_destroy(registry_);
        registry_ = nullptr;
        throw;
    }
}

WaylandOutputLayout::~WaylandOutputLayout() {
    if (registry_ != nullptr) wl_registry_destroy(registry_);
}

std::vector<OutputGeometry> WaylandOutputLayout::outputs() {
    try {
        return outputs_.layout(answerTime_);
    } catch (const ScreenReadError&) {
        return {};
    }
}

void WaylandOutputLayout::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                                   const char* interface, std::uint32_t version) {
    static_cast<WaylandOutputLayout*>(data)->outputs_.bind(registry, name, interface, version);
}

void WaylandOutputLayout::OnGlobalRemove(void* data, wl_registry* /*registry*/,
                                         std::uint32_t name) {
    static_cast<WaylandOutputLayout*>(data)->outputs_.remove(name);
}

}  // namespace grablet
