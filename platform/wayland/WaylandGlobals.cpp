#include "platform/wayland/WaylandGlobals.h"

#include <wayland-client.h>

#include <cstring>
#include <utility>

#include "core/GrabletError.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOutputs.h"

namespace grablet {

WaylandGlobals::WaylandGlobals(WaylandConnection& connection, WaylandOutputs& outputs,
                               Memory memory, Bind bind)
    : connection_(connection), outputs_(outputs), memory_(memory), bind_(std::move(bind)) {}

WaylandGlobals::~WaylandGlobals() {
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
}

void WaylandGlobals::await(std::chrono::milliseconds timeout) {
    connection_.requireConnected();
    static const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
    registry_ = wl_display_get_registry(connection_.get());
    wl_registry_add_listener(registry_, &listener, this);
    connection_.awaitGlobals(timeout);
}

void WaylandGlobals::requireShm() const {
    if (shm_ == nullptr) {
        throw GrabletError("The Wayland compositor on \"" + connection_.name() +
                           "\" offers no shared memory (wl_shm)");
    }
}

void WaylandGlobals::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                              const char* interface, std::uint32_t version) {
    auto* self = static_cast<WaylandGlobals*>(data);
    if (self->outputs_.bind(registry, name, interface, version)) return;
    if (self->memory_ == Memory::Shared && std::strcmp(interface, wl_shm_interface.name) == 0) {
        if (self->shm_ == nullptr) {
            self->shm_ =
                static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        }
        return;
    }
    if (self->bind_) self->bind_(registry, name, interface, version);
}

void WaylandGlobals::OnGlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
    static_cast<WaylandGlobals*>(data)->outputs_.remove(name);
}

}  // namespace grablet
