#include "platform/wayland/WlrScreencopySource.h"

#include <wayland-client.h>
#include <wlr-screencopy-unstable-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/ChoosePrimary.h"
#include "core/DescribeSeconds.h"
#include "core/GrabletError.h"
#include "core/ScreenReadError.h"
#include "platform/wayland/ShmPixelConverter.h"

namespace grablet {

namespace {

// The newest versions whose events the listeners below know.
constexpr std::uint32_t kScreencopyVersion = 3;
constexpr std::uint32_t kOutputVersion = 4;
constexpr std::uint32_t kXdgOutputVersion = 3;

}  // namespace

WlrScreencopySource::WlrScreencopySource(const std::string& display,
                                         std::chrono::milliseconds answerTime)
    : connection_(display), answerTime_(answerTime) {
    if (!connection_.connected()) {
        throw GrabletError("Unable to connect to the Wayland display \"" + connection_.name() +
                           "\"");
    }
    static const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
    registry_ = wl_display_get_registry(connection_.get());
    wl_registry_add_listener(registry_, &listener, this);
    // The globals, then what the outputs bound on the way say about themselves.
    for (int i = 0; i < 2; ++i) {
        if (connection_.roundtrip(answerTime_) != WaylandConnection::Wait::Done) {
            throw GrabletError("The Wayland compositor on \"" + connection_.name() +
                               "\" did not answer");
        }
    }
    if (manager_ == nullptr) {
        throw GrabletError("The Wayland compositor on \"" + connection_.name() +
                           "\" offers no screen copies (zwlr_screencopy_manager_v1)");
    }
    if (shm_ == nullptr) {
        throw GrabletError("The Wayland compositor on \"" + connection_.name() +
                           "\" offers no shared memory (wl_shm)");
    }
}

WlrScreencopySource::~WlrScreencopySource() {
    release();
    for (auto& o : outputs_) {
        if (o->xdg != nullptr) zxdg_output_v1_destroy(o->xdg);
        wl_output_destroy(o->output);
    }
    if (xdgManager_ != nullptr) zxdg_output_manager_v1_destroy(xdgManager_);
    if (manager_ != nullptr) zwlr_screencopy_manager_v1_destroy(manager_);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
}

void WlrScreencopySource::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                                   const char* interface, std::uint32_t version) {
    auto* self = static_cast<WlrScreencopySource*>(data);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        self->addOutput(name, version);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && self->shm_ == nullptr) {
        self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 &&
               self->manager_ == nullptr) {
        self->managerVersion_ = std::min(version, kScreencopyVersion);
        self->manager_ = static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface, self->managerVersion_));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
               self->xdgManager_ == nullptr) {
        self->xdgManager_ = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface,
                             std::min(version, kXdgOutputVersion)));
        // Outputs announced before the manager get their positions now.
        for (auto& o : self->outputs_) self->watchOutput(*o);
    }
}

void WlrScreencopySource::OnGlobalRemove(void* data, wl_registry* /*registry*/,
                                         std::uint32_t name) {
    auto* self = static_cast<WlrScreencopySource*>(data);
    auto& outputs = self->outputs_;
    auto gone = std::find_if(outputs.begin(), outputs.end(),
                             [name](const auto& o) { return o->global == name; });
    if (gone == outputs.end()) return;
    if ((*gone)->xdg != nullptr) zxdg_output_v1_destroy((*gone)->xdg);
    wl_output_destroy((*gone)->output);
    outputs.erase(gone);
}

void WlrScreencopySource::addOutput(std::uint32_t global, std::uint32_t version) {
    static const wl_output_listener listener = {
        OnOutputGeometry,
        OnOutputMode,
        [](void*, wl_output*) {},
        [](void*, wl_output*, std::int32_t) {},
        OnOutputName,
        [](void*, wl_output*, const char*) {},
    };
    auto o = std::make_unique<Output>();
    o->global = global;
    o->output = static_cast<wl_output*>(wl_registry_bind(registry_, global, &wl_output_interface,
                                                         std::min(version, kOutputVersion)));
    wl_output_add_listener(o->output, &listener, o.get());
    watchOutput(*o);
    outputs_.push_back(std::move(o));
}

void WlrScreencopySource::watchOutput(Output& output) {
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

void WlrScreencopySource::OnLogicalPosition(void* data, zxdg_output_v1* /*xdg*/, std::int32_t x,
                                            std::int32_t y) {
    auto* o = static_cast<Output*>(data);
    o->geometry.x = x;
    o->geometry.y = y;
    o->placed = true;
}

void WlrScreencopySource::OnLogicalSize(void* data, zxdg_output_v1* /*xdg*/, std::int32_t width,
                                        std::int32_t height) {
    auto* o = static_cast<Output*>(data);
    o->geometry.width = width;
    o->geometry.height = height;
    o->sized = true;
}

void WlrScreencopySource::OnOutputMode(void* data, wl_output* /*output*/, std::uint32_t flags,
                                       std::int32_t width, std::int32_t height,
                                       std::int32_t /*refresh*/) {
    // Only where xdg-output gives no logical size: enough to tell an output that has one.
    auto* o = static_cast<Output*>(data);
    if (o->sized || (flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    o->geometry.width = width;
    o->geometry.height = height;
}

void WlrScreencopySource::OnXdgName(void* data, zxdg_output_v1* /*xdg*/, const char* name) {
    static_cast<Output*>(data)->geometry.name = name;
}

void WlrScreencopySource::OnOutputGeometry(void* data, wl_output* /*output*/, std::int32_t x,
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

void WlrScreencopySource::OnOutputName(void* data, wl_output* /*output*/, const char* name) {
    static_cast<Output*>(data)->geometry.name = name;
}

void WlrScreencopySource::wait(const std::function<bool()>& done, const char* what) {
    switch (connection_.dispatchUntil(done, answerTime_)) {
        case WaylandConnection::Wait::Done:
            return;
        case WaylandConnection::Wait::TimedOut:
            throw ScreenReadError("the compositor did not " + std::string(what) + " within " +
                                  DescribeSeconds(answerTime_));
        case WaylandConnection::Wait::Lost:
            break;
    }
    throw ScreenReadError(connection_.lostReason());
}

WlrScreencopySource::Output& WlrScreencopySource::primary() {
    // Outputs plugged in or moved since the last grab announce themselves now; a new one
    // needs a second exchange for its position.
    for (int i = 0; i < 3; ++i) {
        bool answered = false;
        wl_callback* sync = wl_display_sync(connection_.get());
        static const wl_callback_listener listener = {
            [](void* flag, wl_callback* callback, std::uint32_t) {
                *static_cast<bool*>(flag) = true;
                wl_callback_destroy(callback);
            }};
        wl_callback_add_listener(sync, &listener, &answered);
        try {
            wait([&answered] { return answered; }, "answer");
        } catch (...) {
            if (!answered) wl_callback_destroy(sync);
            throw;
        }
        const bool allPlaced =
            std::all_of(outputs_.begin(), outputs_.end(), [](const auto& o) { return o->placed; });
        if (allPlaced) break;
    }
    std::vector<OutputGeometry> layout;
    std::vector<Output*> placed;
    for (auto& o : outputs_) {
        if (!o->placed) continue;
        layout.push_back(o->geometry);
        placed.push_back(o.get());
    }
    if (const std::optional<std::size_t> chosen = ChoosePrimary(layout)) return *placed[*chosen];
    throw ScreenReadError(outputs_.empty() ? "the compositor has no outputs"
                                           : "the compositor has placed none of its outputs");
}

void WlrScreencopySource::OnBuffer(void* data, zwlr_screencopy_frame_v1* /*frame*/,
                                   std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t stride) {
    auto* c = static_cast<Capture*>(data);
    c->format = format;
    c->width = static_cast<int>(width);
    c->height = static_cast<int>(height);
    c->stride = stride;
    c->shm = true;
    if (!c->newProtocol) c->described = true;
}

void WlrScreencopySource::OnBufferDone(void* data, zwlr_screencopy_frame_v1* /*frame*/) {
    static_cast<Capture*>(data)->described = true;
}

void WlrScreencopySource::OnFlags(void* data, zwlr_screencopy_frame_v1* /*frame*/,
                                  std::uint32_t flags) {
    static_cast<Capture*>(data)->yInvert = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void WlrScreencopySource::OnReady(void* data, zwlr_screencopy_frame_v1* /*frame*/, std::uint32_t,
                                  std::uint32_t, std::uint32_t) {
    static_cast<Capture*>(data)->ready = true;
}

void WlrScreencopySource::OnFailed(void* data, zwlr_screencopy_frame_v1* /*frame*/) {
    static_cast<Capture*>(data)->failed = true;
}

FrameView WlrScreencopySource::grab() { return copy(primary()); }

FrameView WlrScreencopySource::copy(Output& output) {
    static const zwlr_screencopy_frame_v1_listener listener = {
        OnBuffer,
        OnFlags,
        OnReady,
        OnFailed,
        [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
           std::uint32_t) {},
        [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
        OnBufferDone,
    };
    const std::string& name = output.geometry.name;
    const std::string which = name.empty() ? "the primary output" : name;
    Capture capture;
    capture.newProtocol = managerVersion_ >= 3;
    // Without the cursor, as on X11.
    std::unique_ptr<zwlr_screencopy_frame_v1, void (*)(zwlr_screencopy_frame_v1*)> frame(
        zwlr_screencopy_manager_v1_capture_output(manager_, 0, output.output),
        zwlr_screencopy_frame_v1_destroy);
    zwlr_screencopy_frame_v1_add_listener(frame.get(), &listener, &capture);

    wait([&capture] { return capture.described || capture.failed; }, "describe the picture");
    if (!capture.failed && !capture.shm) {
        throw ScreenReadError("the compositor offers " + which + " in no shared-memory format");
    }
    if (!capture.failed) {
        const ShmPixelConverter converter(capture.format);
        if (!converter.supported()) {
            throw ScreenReadError("unsupported pixel format 0x" + [&] {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%08x", capture.format);
                return std::string(hex);
            }());
        }
        if (!buffer_ ||
            !buffer_->fits(capture.format, capture.width, capture.height, capture.stride)) {
            buffer_.reset();
            buffer_ = std::make_unique<ShmBuffer>(shm_, capture.format, capture.width,
                                                  capture.height, capture.stride);
            ++buffersMade_;
        }
        zwlr_screencopy_frame_v1_copy(frame.get(), buffer_->get());
        wait([&capture] { return capture.ready || capture.failed; }, "copy the screen");
    }
    if (capture.failed) {
        throw ScreenReadError("the compositor could not copy " + which);
    }

    const ShmPixelConverter converter(capture.format);
    if (converter.asIs(capture.yInvert)) {
        return {buffer_->pixels(), capture.width, capture.height, capture.stride};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(capture.width) * 4;
    converted_.resize(rowBytes * static_cast<std::size_t>(capture.height));
    converter.convert(buffer_->pixels(), capture.stride, capture.width, capture.height,
                      capture.yInvert, converted_.data());
    return {converted_.data(), capture.width, capture.height, rowBytes};
}

void WlrScreencopySource::release() {
    buffer_.reset();
    std::vector<std::uint8_t>().swap(converted_);
    if (connection_.connected()) wl_display_flush(connection_.get());
}

}  // namespace grablet
