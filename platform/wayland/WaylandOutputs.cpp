#include "platform/wayland/WaylandOutputs.h"

#include <wayland-client.h>
#include <xdg-output-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/ChoosePrimary.h"
#include "core/ScreenReadError.h"
#include "core/Texts.h"
#include "platform/wayland/WaylandConnection.h"

namespace grablet {

namespace {

// The newest versions whose events the listeners below know.
constexpr std::uint32_t kOutputVersion = 4;
constexpr std::uint32_t kXdgOutputVersion = 3;

}  // namespace

WaylandOutputs::WaylandOutputs(WaylandConnection& connection) : connection_(connection) {}

WaylandOutputs::~WaylandOutputs() {
    for (auto& o : outputs_) Drop(*o);
    if (xdgManager_ != nullptr) zxdg_output_manager_v1_destroy(xdgManager_);
}

void WaylandOutputs::Drop(Output& output) {
    if (output.xdg != nullptr) zxdg_output_v1_destroy(output.xdg);
    // From version 3 the compositor frees its side too; before, it keeps it until we leave.
    if (output.version >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output.output);
    } else {
        wl_output_destroy(output.output);
    }
}

bool WaylandOutputs::bind(wl_registry* registry, std::uint32_t name, const char* interface,
                          std::uint32_t version) {
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        static const wl_output_listener listener = {
            OnOutputGeometry, OnOutputMode, [](void*, wl_output*) {},
            OnOutputScale,    OnOutputName, [](void*, wl_output*, const char*) {},
        };
        auto o = std::make_unique<Output>();
        o->global = name;
        o->version = std::min(version, kOutputVersion);
        o->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, o->version));
        wl_output_add_listener(o->output, &listener, o.get());
        watch(*o);
        outputs_.push_back(std::move(o));
        return true;
    }
    if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        if (xdgManager_ != nullptr) return true;
        xdgManager_ = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface,
                             std::min(version, kXdgOutputVersion)));
        // Outputs announced before the manager get their positions now.
        for (auto& o : outputs_) watch(*o);
        return true;
    }
    return false;
}

void WaylandOutputs::remove(std::uint32_t name) {
    auto gone = std::find_if(outputs_.begin(), outputs_.end(),
                             [name](const auto& o) { return o->global == name; });
    if (gone == outputs_.end()) return;
    Drop(**gone);
    outputs_.erase(gone);
}

void WaylandOutputs::watch(Output& output) {
    static const zxdg_output_v1_listener listener = {
        OnLogicalPosition,
        OnLogicalSize,
        [](void*, zxdg_output_v1*) {},
        OnXdgName,
        [](void*, zxdg_output_v1*, const char*) {},
    };
    if (xdgManager_ == nullptr || output.xdg != nullptr) return;
    output.xdg = zxdg_output_manager_v1_get_xdg_output(xdgManager_, output.output);
    zxdg_output_v1_add_listener(output.xdg, &listener, &output);
}

void WaylandOutputs::OnLogicalPosition(void* data, zxdg_output_v1* /*xdg*/, std::int32_t x,
                                       std::int32_t y) {
    auto* o = static_cast<Output*>(data);
    o->geometry.x = x;
    o->geometry.y = y;
    o->placed = true;
}

void WaylandOutputs::OnLogicalSize(void* data, zxdg_output_v1* /*xdg*/, std::int32_t width,
                                   std::int32_t height) {
    auto* o = static_cast<Output*>(data);
    o->geometry.width = width;
    o->geometry.height = height;
    o->sized = true;
}

void WaylandOutputs::OnOutputMode(void* data, wl_output* /*output*/, std::uint32_t flags,
                                  std::int32_t width, std::int32_t height,
                                  std::int32_t /*refresh*/) {
    // Only where xdg-output gives no logical size: enough to tell an output that has one.
    auto* o = static_cast<Output*>(data);
    if (o->sized || (flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    o->geometry.width = width;
    o->geometry.height = height;
}

void WaylandOutputs::OnOutputScale(void* data, wl_output* /*output*/, std::int32_t factor) {
    static_cast<Output*>(data)->geometry.scale = factor;
}

void WaylandOutputs::OnXdgName(void* data, zxdg_output_v1* /*xdg*/, const char* name) {
    static_cast<Output*>(data)->geometry.name = name;
}

void WaylandOutputs::OnOutputGeometry(void* data, wl_output* /*output*/, std::int32_t x,
                                      std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                                      const char*, const char*, std::int32_t transform) {
    auto* o = static_cast<Output*>(data);
    o->geometry.transform = transform;
    // Without xdg-output this is the only position there is; wlroots itself says (0,0) here
    // for every output, so xdg-output's word wins once it came.
    if (o->xdg != nullptr) return;
    o->geometry.x = x;
    o->geometry.y = y;
    o->placed = true;
}

void WaylandOutputs::OnOutputName(void* data, wl_output* /*output*/, const char* name) {
    static_cast<Output*>(data)->geometry.name = name;
}

void WaylandOutputs::refresh(std::chrono::milliseconds timeout) {
    // Outputs plugged in or moved since the last call announce themselves now; a new one
    // needs a second exchange for its position.
    for (int i = 0; i < 3; ++i) {
        connection_.sync(timeout);
        const bool allPlaced =
            std::all_of(outputs_.begin(), outputs_.end(), [](const auto& o) { return o->placed; });
        if (allPlaced) break;
    }
}

std::vector<OutputGeometry> WaylandOutputs::layout(std::chrono::milliseconds timeout) {
    refresh(timeout);
    std::vector<OutputGeometry> layout;
    for (const auto& o : outputs_) {
        if (o->placed) layout.push_back(o->geometry);
    }
    return layout;
}

std::string WaylandOutputs::Target::which() const {
    return geometry.name.empty() ? "the primary output" : geometry.name;
}

WaylandOutputs::Target WaylandOutputs::primary(std::chrono::milliseconds timeout) {
    refresh(timeout);
    std::vector<OutputGeometry> layout;
    std::vector<Output*> placed;
    for (auto& o : outputs_) {
        if (!o->placed) continue;
        layout.push_back(o->geometry);
        placed.push_back(o.get());
    }
    if (const std::optional<std::size_t> chosen = ChoosePrimary(layout)) {
        const Output& o = *placed[*chosen];
        return Target{o.global, o.output, o.geometry};
    }
    throw ScreenReadError(outputs_.empty() ? "the compositor has no outputs"
                                           : "the compositor has placed none of its outputs");
}

void WaylandOutputs::requirePresent(const Target& target) const {
    // Global names are not given out twice: an output plugged in again has a new one.
    const bool present = std::any_of(outputs_.begin(), outputs_.end(), [&target](const auto& o) {
        return o->global == target.global;
    });
    if (!present) throw ScreenReadError(texts::kOutputUnplugged);
}

}  // namespace grablet
