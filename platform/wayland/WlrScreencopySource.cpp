#include "platform/wayland/WlrScreencopySource.h"

#include <wayland-client.h>
#include <wlr-screencopy-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/GrabletError.h"
#include "core/ScreenReadError.h"

namespace grablet {

namespace {

// The newest version whose events the listener below knows.
constexpr std::uint32_t kScreencopyVersion = 3;

}  // namespace

WlrScreencopySource::WlrScreencopySource(const std::string& display,
                                         std::chrono::milliseconds answerTime)
    : connection_(display),
      answerTime_(answerTime),
      globals_(connection_, outputs_, WaylandGlobals::Memory::Shared,
               [this](wl_registry* registry, std::uint32_t name, const char* interface,
                      std::uint32_t version) { bind(registry, name, interface, version); }),
      manager_(nullptr, zwlr_screencopy_manager_v1_destroy) {
    // A refusal runs no destructor; the members let go of what was bound.
    globals_.await(answerTime_);
    if (manager_ == nullptr) {
        throw GrabletError("The Wayland compositor on \"" + connection_.name() +
                           "\" offers no screen copies (zwlr_screencopy_manager_v1)");
    }
    globals_.requireShm();
}

WlrScreencopySource::~WlrScreencopySource() { release(); }

void WlrScreencopySource::bind(wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version) {
    if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 &&
        manager_ == nullptr) {
        managerVersion_ = std::min(version, kScreencopyVersion);
        manager_.reset(static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface, managerVersion_)));
    }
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

FrameView WlrScreencopySource::grab() { return copy(outputs_.primary(answerTime_)); }

FrameView WlrScreencopySource::copy(const WaylandOutputs::Target& output) {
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
    const std::string which = output.which();
    Capture capture;
    capture.newProtocol = managerVersion_ >= 3;
    // Without the cursor, as on X11.
    std::unique_ptr<zwlr_screencopy_frame_v1, void (*)(zwlr_screencopy_frame_v1*)> frame(
        zwlr_screencopy_manager_v1_capture_output(manager_.get(), 0, output.output),
        zwlr_screencopy_frame_v1_destroy);
    zwlr_screencopy_frame_v1_add_listener(frame.get(), &listener, &capture);

    connection_.await([&capture] { return capture.described || capture.failed; }, answerTime_,
                      "describe the picture");
    outputs_.requirePresent(output);
    if (!capture.failed && !capture.shm) {
        throw ScreenReadError("the compositor offers " + which + " in no shared-memory format");
    }
    if (!capture.failed) {
        ShmBuffer& buffer = frame_.prepare(globals_.shm(), capture.format, capture.width,
                                           capture.height, capture.stride);
        zwlr_screencopy_frame_v1_copy(frame.get(), buffer.get());
        connection_.await([&capture] { return capture.ready || capture.failed; }, answerTime_,
                          "copy the screen");
        outputs_.requirePresent(output);
    }
    if (capture.failed) {
        throw ScreenReadError("the compositor could not copy " + which);
    }
    // The copy is the panel's: turned back by the output's transform as the grab saw it.
    return frame_.show(output.geometry.transform, capture.yInvert);
}

void WlrScreencopySource::release() {
    frame_.release();
    if (connection_.connected()) wl_display_flush(connection_.get());
}

}  // namespace grablet
