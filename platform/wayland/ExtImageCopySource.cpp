#include "platform/wayland/ExtImageCopySource.h"

#include <ext-image-capture-source-v1-client-protocol.h>
#include <ext-image-copy-capture-v1-client-protocol.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/GrabletError.h"
#include "core/ScreenReadError.h"
#include "platform/wayland/ShmPixelConverter.h"

namespace grablet {

namespace {

template <typename T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

std::string FailureWords(std::uint32_t reason) {
    switch (reason) {
        case EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_BUFFER_CONSTRAINTS:
            return " (the buffer no longer fits the output)";
        case EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_STOPPED:
            return " (the output went away)";
        default:
            return "";
    }
}

}  // namespace

ExtImageCopySource::ExtImageCopySource(const std::string& display,
                                       std::chrono::milliseconds answerTime)
    : connection_(display),
      answerTime_(answerTime),
      globals_(connection_, outputs_, WaylandGlobals::Memory::Shared,
               [this](wl_registry* registry, std::uint32_t name, const char* interface,
                      std::uint32_t version) { bind(registry, name, interface, version); }),
      copies_(nullptr, ext_image_copy_capture_manager_v1_destroy),
      sources_(nullptr, ext_output_image_capture_source_manager_v1_destroy) {
    // A refusal runs no destructor; the members let go of what was bound.
    globals_.await(answerTime_);
    if (copies_ == nullptr || sources_ == nullptr) {
        throw GrabletError("The Wayland compositor on \"" + connection_.name() +
                           "\" offers no output image copies (" +
                           (copies_ == nullptr ? "ext_image_copy_capture_manager_v1"
                                               : "ext_output_image_capture_source_manager_v1") +
                           ")");
    }
    globals_.requireShm();
}

ExtImageCopySource::~ExtImageCopySource() { release(); }

void ExtImageCopySource::bind(wl_registry* registry, std::uint32_t name, const char* interface,
                              std::uint32_t /*version*/) {
    if (std::strcmp(interface, ext_image_copy_capture_manager_v1_interface.name) == 0 &&
        copies_ == nullptr) {
        copies_.reset(static_cast<ext_image_copy_capture_manager_v1*>(
            wl_registry_bind(registry, name, &ext_image_copy_capture_manager_v1_interface, 1)));
    } else if (std::strcmp(interface, ext_output_image_capture_source_manager_v1_interface.name) ==
                   0 &&
               sources_ == nullptr) {
        sources_.reset(static_cast<ext_output_image_capture_source_manager_v1*>(wl_registry_bind(
            registry, name, &ext_output_image_capture_source_manager_v1_interface, 1)));
    }
}

void ExtImageCopySource::OnBufferSize(void* data, ext_image_copy_capture_session_v1* /*session*/,
                                      std::uint32_t width, std::uint32_t height) {
    auto* c = static_cast<Constraints*>(data);
    c->width = static_cast<int>(width);
    c->height = static_cast<int>(height);
}

void ExtImageCopySource::OnShmFormat(void* data, ext_image_copy_capture_session_v1* /*session*/,
                                     std::uint32_t format) {
    auto* c = static_cast<Constraints*>(data);
    const ShmPixelConverter converter(format);
    if (!converter.supported() || c->formatAsIs) return;
    // One that needs no conversion saves a pass over the picture.
    if (c->format == 0 || converter.asIs(false)) {
        c->format = format;
        c->formatAsIs = converter.asIs(false);
    }
}

void ExtImageCopySource::OnDone(void* data, ext_image_copy_capture_session_v1* /*session*/) {
    static_cast<Constraints*>(data)->done = true;
}

void ExtImageCopySource::OnStopped(void* data, ext_image_copy_capture_session_v1* /*session*/) {
    static_cast<Constraints*>(data)->stopped = true;
}

void ExtImageCopySource::OnTransform(void* data, ext_image_copy_capture_frame_v1* /*frame*/,
                                     std::uint32_t transform) {
    static_cast<Copy*>(data)->transform = static_cast<int>(transform);
}

void ExtImageCopySource::OnReady(void* data, ext_image_copy_capture_frame_v1* /*frame*/) {
    static_cast<Copy*>(data)->ready = true;
}

void ExtImageCopySource::OnFailed(void* data, ext_image_copy_capture_frame_v1* /*frame*/,
                                  std::uint32_t reason) {
    auto* c = static_cast<Copy*>(data);
    c->failed = true;
    c->reason = reason;
}

FrameView ExtImageCopySource::grab() { return copy(outputs_.primary(answerTime_)); }

FrameView ExtImageCopySource::copy(const WaylandOutputs::Target& output) {
    static const ext_image_copy_capture_session_v1_listener sessionListener = {
        OnBufferSize,
        OnShmFormat,
        [](void*, ext_image_copy_capture_session_v1*, wl_array*) {},
        [](void*, ext_image_copy_capture_session_v1*, std::uint32_t, wl_array*) {},
        OnDone,
        OnStopped,
    };
    static const ext_image_copy_capture_frame_v1_listener frameListener = {
        OnTransform,
        [](void*, ext_image_copy_capture_frame_v1*, std::int32_t, std::int32_t, std::int32_t,
           std::int32_t) {},
        [](void*, ext_image_copy_capture_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
        OnReady,
        OnFailed,
    };
    const std::string which = output.which();

    // Destroyed in the reverse order, frame first, whether the copy came or not: events for
    // them that arrive later are dropped by libwayland.
    const Owned<ext_image_capture_source_v1> source(
        ext_output_image_capture_source_manager_v1_create_source(sources_.get(), output.output),
        ext_image_capture_source_v1_destroy);
    Constraints constraints;
    // Without the cursor, as on X11.
    const Owned<ext_image_copy_capture_session_v1> session(
        ext_image_copy_capture_manager_v1_create_session(copies_.get(), source.get(), 0),
        ext_image_copy_capture_session_v1_destroy);
    ext_image_copy_capture_session_v1_add_listener(session.get(), &sessionListener, &constraints);
    connection_.await([&constraints] { return constraints.done || constraints.stopped; },
                      answerTime_, "describe the picture");
    outputs_.requirePresent(output);
    if (constraints.stopped) {
        throw ScreenReadError("the compositor stopped the copy of " + which);
    }
    if (constraints.format == 0) {
        throw ScreenReadError("the compositor offers " + which +
                              " in no shared-memory format Grablet reads");
    }
    // Our buffer, our rows: packed.
    const std::size_t stride = static_cast<std::size_t>(std::max(constraints.width, 0)) * 4;
    ShmBuffer& buffer = frame_.prepare(globals_.shm(), constraints.format, constraints.width,
                                       constraints.height, stride);

    Copy copied;
    const Owned<ext_image_copy_capture_frame_v1> frame(
        ext_image_copy_capture_session_v1_create_frame(session.get()),
        ext_image_copy_capture_frame_v1_destroy);
    ext_image_copy_capture_frame_v1_add_listener(frame.get(), &frameListener, &copied);
    ext_image_copy_capture_frame_v1_attach_buffer(frame.get(), buffer.get());
    ext_image_copy_capture_frame_v1_damage_buffer(frame.get(), 0, 0, constraints.width,
                                                  constraints.height);
    ext_image_copy_capture_frame_v1_capture(frame.get());
    connection_.await([&copied] { return copied.ready || copied.failed; }, answerTime_,
                      "copy the screen");
    outputs_.requirePresent(output);
    if (copied.failed) {
        throw ScreenReadError("the compositor could not copy " + which +
                              FailureWords(copied.reason));
    }
    return frame_.show(copied.transform, false);
}

void ExtImageCopySource::release() {
    frame_.release();
    if (connection_.connected()) wl_display_flush(connection_.get());
}

}  // namespace grablet
