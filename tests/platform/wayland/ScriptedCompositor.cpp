#include "platform/wayland/ScriptedCompositor.h"

#include <ext-image-capture-source-v1-server-protocol.h>
#include <ext-image-copy-capture-v1-server-protocol.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>
#include <wlr-screencopy-unstable-v1-server-protocol.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace grablet::test {

namespace {

// The newest versions the handlers below serve.
constexpr int kOutputVersion = 4;
constexpr int kScreencopyVersion = 3;

int ListeningSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 8) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no Wayland socket at " + path);
    }
    return fd;
}

int Stop(int /*fd*/, std::uint32_t /*mask*/, void* data) {
    wl_display_terminate(static_cast<wl_display*>(data));
    return 0;
}

}  // namespace

ScriptedCompositor::ScriptedCompositor(const std::vector<Output>& outputs, Unplug unplug,
                                       Answer answer)
    : display_(dir_.str() + "/wayland-scripted"),
      unplug_(unplug),
      answer_(answer),
      server_(wl_display_create()) {
    if (server_ == nullptr || wl_display_init_shm(server_) != 0) {
        throw std::runtime_error("no Wayland server display");
    }
    for (const Output& described : outputs) {
        auto served = std::make_unique<Served>();
        served->compositor = this;
        served->described = described;
        served->global = wl_global_create(server_, &wl_output_interface, kOutputVersion,
                                          served.get(), BindOutput);
        outputs_.push_back(std::move(served));
    }
    wl_global_create(server_, &zwlr_screencopy_manager_v1_interface, kScreencopyVersion, this,
                     BindScreencopy);
    wl_global_create(server_, &ext_output_image_capture_source_manager_v1_interface, 1, this,
                     BindSources);
    wl_global_create(server_, &ext_image_copy_capture_manager_v1_interface, 1, this, BindCopies);
    if (wl_display_add_socket_fd(server_, ListeningSocket(display_)) != 0) {
        throw std::runtime_error("the Wayland server does not take its socket");
    }
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    stopSource_ = wl_event_loop_add_fd(wl_display_get_event_loop(server_), stop_, WL_EVENT_READABLE,
                                       Stop, server_);
    thread_ = std::thread([this] { wl_display_run(server_); });
}

ScriptedCompositor::~ScriptedCompositor() {
    const std::uint64_t one = 1;
    if (::write(stop_, &one, sizeof(one)) != sizeof(one)) std::terminate();
    thread_.join();
    // The loop frees only the sources libwayland added itself.
    wl_event_source_remove(stopSource_);
    wl_display_destroy_clients(server_);
    wl_display_destroy(server_);
    ::close(stop_);
}

void ScriptedCompositor::Destroy(wl_client* /*client*/, wl_resource* resource) {
    wl_resource_destroy(resource);
}

void ScriptedCompositor::unplugAt(Unplug moment, Served& output) {
    if (moment != unplug_ || unplugged_ || output.described.x != 0 || output.described.y != 0)
        return;
    unplugged_ = true;
    // Every client's registry hears global_remove; the objects made from it stay.
    wl_global_destroy(output.global);
    output.global = nullptr;
}

bool ScriptedCompositor::fails(const Served& output) const {
    return output.global == nullptr && answer_ == Answer::Failure;
}

void ScriptedCompositor::Fill(wl_resource* buffer, std::uint32_t rgb) {
    wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
    if (shm == nullptr) return;
    wl_shm_buffer_begin_access(shm);
    auto* data = static_cast<std::uint8_t*>(wl_shm_buffer_get_data(shm));
    const auto stride = static_cast<std::size_t>(wl_shm_buffer_get_stride(shm));
    const auto width = static_cast<std::size_t>(wl_shm_buffer_get_width(shm));
    for (std::size_t y = 0; y < static_cast<std::size_t>(wl_shm_buffer_get_height(shm)); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        std::fill(row, row + width, 0xff000000u | rgb);
    }
    wl_shm_buffer_end_access(shm);
}

void ScriptedCompositor::BindOutput(wl_client* client, void* data, std::uint32_t version,
                                    std::uint32_t id) {
    static const struct wl_output_interface implementation = {Destroy};
    auto* served = static_cast<Served*>(data);
    const Output& o = served->described;
    wl_resource* resource = wl_resource_create(
        client, &wl_output_interface, std::min(static_cast<int>(version), kOutputVersion), id);
    wl_resource_set_implementation(resource, &implementation, served, nullptr);
    const int v = wl_resource_get_version(resource);
    wl_output_send_geometry(resource, o.x, o.y, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "Grablet",
                            "Scripted", WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, o.width, o.height, 60000);
    if (v >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(resource, 1);
    if (v >= WL_OUTPUT_NAME_SINCE_VERSION) wl_output_send_name(resource, o.name.c_str());
    if (v >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(resource);
}

void ScriptedCompositor::BindScreencopy(wl_client* client, void* data, std::uint32_t version,
                                        std::uint32_t id) {
    static const struct zwlr_screencopy_manager_v1_interface implementation = {
        CaptureOutput,
        [](wl_client* c, wl_resource* manager, std::uint32_t frame, std::int32_t cursor,
           wl_resource* output, std::int32_t, std::int32_t, std::int32_t,
           std::int32_t) { CaptureOutput(c, manager, frame, cursor, output); },
        Destroy,
    };
    wl_resource* resource =
        wl_resource_create(client, &zwlr_screencopy_manager_v1_interface,
                           std::min(static_cast<int>(version), kScreencopyVersion), id);
    wl_resource_set_implementation(resource, &implementation, data, nullptr);
}

void ScriptedCompositor::CaptureOutput(wl_client* client, wl_resource* manager, std::uint32_t id,
                                       std::int32_t /*cursor*/, wl_resource* output) {
    static const struct zwlr_screencopy_frame_v1_interface implementation = {
        CopyWlr,
        Destroy,
        CopyWlr,
    };
    auto* served = static_cast<Served*>(wl_resource_get_user_data(output));
    wl_resource* frame = wl_resource_create(client, &zwlr_screencopy_frame_v1_interface,
                                            wl_resource_get_version(manager), id);
    wl_resource_set_implementation(frame, &implementation, served, nullptr);
    if (served->global == nullptr) {
        zwlr_screencopy_frame_v1_send_failed(frame);
        return;
    }
    const Output& o = served->described;
    zwlr_screencopy_frame_v1_send_buffer(
        frame, WL_SHM_FORMAT_XRGB8888, static_cast<std::uint32_t>(o.width),
        static_cast<std::uint32_t>(o.height), static_cast<std::uint32_t>(o.width) * 4);
    if (wl_resource_get_version(frame) >= ZWLR_SCREENCOPY_FRAME_V1_BUFFER_DONE_SINCE_VERSION) {
        zwlr_screencopy_frame_v1_send_buffer_done(frame);
    }
    served->compositor->unplugAt(Unplug::WhileDescribing, *served);
}

void ScriptedCompositor::CopyWlr(wl_client* /*client*/, wl_resource* frame, wl_resource* buffer) {
    auto* served = static_cast<Served*>(wl_resource_get_user_data(frame));
    served->compositor->unplugAt(Unplug::WhileCopying, *served);
    if (served->compositor->fails(*served)) {
        zwlr_screencopy_frame_v1_send_failed(frame);
        return;
    }
    Fill(buffer, served->described.rgb);
    zwlr_screencopy_frame_v1_send_flags(frame, 0);
    zwlr_screencopy_frame_v1_send_ready(frame, 0, 0, 0);
}

void ScriptedCompositor::BindSources(wl_client* client, void* data, std::uint32_t /*version*/,
                                     std::uint32_t id) {
    static const struct ext_output_image_capture_source_manager_v1_interface implementation = {
        CreateSource,
        Destroy,
    };
    wl_resource* resource =
        wl_resource_create(client, &ext_output_image_capture_source_manager_v1_interface, 1, id);
    wl_resource_set_implementation(resource, &implementation, data, nullptr);
}

void ScriptedCompositor::CreateSource(wl_client* client, wl_resource* /*manager*/, std::uint32_t id,
                                      wl_resource* output) {
    static const struct ext_image_capture_source_v1_interface implementation = {Destroy};
    wl_resource* source = wl_resource_create(client, &ext_image_capture_source_v1_interface, 1, id);
    wl_resource_set_implementation(source, &implementation, wl_resource_get_user_data(output),
                                   nullptr);
}

void ScriptedCompositor::BindCopies(wl_client* client, void* data, std::uint32_t /*version*/,
                                    std::uint32_t id) {
    static const struct ext_image_copy_capture_manager_v1_interface implementation = {
        CreateSession,
        [](wl_client*, wl_resource* manager, std::uint32_t, wl_resource*, wl_resource*) {
            wl_resource_post_error(manager, 0, "no cursor sessions here");
        },
        Destroy,
    };
    wl_resource* resource =
        wl_resource_create(client, &ext_image_copy_capture_manager_v1_interface, 1, id);
    wl_resource_set_implementation(resource, &implementation, data, nullptr);
}

void ScriptedCompositor::CreateSession(wl_client* client, wl_resource* /*manager*/,
                                       std::uint32_t id, wl_resource* source,
                                       std::uint32_t /*options*/) {
    static const struct ext_image_copy_capture_session_v1_interface implementation = {
        CreateFrame,
        Destroy,
    };
    auto* served = static_cast<Served*>(wl_resource_get_user_data(source));
    wl_resource* session =
        wl_resource_create(client, &ext_image_copy_capture_session_v1_interface, 1, id);
    wl_resource_set_implementation(session, &implementation, served, nullptr);
    if (served->global == nullptr) {
        ext_image_copy_capture_session_v1_send_stopped(session);
        return;
    }
    const Output& o = served->described;
    ext_image_copy_capture_session_v1_send_buffer_size(session, static_cast<std::uint32_t>(o.width),
                                                       static_cast<std::uint32_t>(o.height));
    ext_image_copy_capture_session_v1_send_shm_format(session, WL_SHM_FORMAT_XRGB8888);
    ext_image_copy_capture_session_v1_send_done(session);
    served->compositor->unplugAt(Unplug::WhileDescribing, *served);
    if (served->compositor->fails(*served)) ext_image_copy_capture_session_v1_send_stopped(session);
}

void ScriptedCompositor::CreateFrame(wl_client* client, wl_resource* session, std::uint32_t id) {
    static const struct ext_image_copy_capture_frame_v1_interface implementation = {
        Destroy,
        [](wl_client*, wl_resource* frame, wl_resource* buffer) {
            static_cast<ExtFrame*>(wl_resource_get_user_data(frame))->buffer = buffer;
        },
        [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
        CaptureExt,
    };
    wl_resource* frame =
        wl_resource_create(client, &ext_image_copy_capture_frame_v1_interface, 1, id);
    auto* state =
        new ExtFrame{static_cast<Served*>(wl_resource_get_user_data(session)), session, nullptr};
    wl_resource_set_implementation(frame, &implementation, state, [](wl_resource* r) {
        delete static_cast<ExtFrame*>(wl_resource_get_user_data(r));
    });
}

void ScriptedCompositor::CaptureExt(wl_client* /*client*/, wl_resource* frame) {
    const auto* state = static_cast<ExtFrame*>(wl_resource_get_user_data(frame));
    Served& served = *state->output;
    served.compositor->unplugAt(Unplug::WhileCopying, served);
    if (served.compositor->fails(served)) {
        ext_image_copy_capture_frame_v1_send_failed(
            frame, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_STOPPED);
        ext_image_copy_capture_session_v1_send_stopped(state->session);
        return;
    }
    if (state->buffer != nullptr) Fill(state->buffer, served.described.rgb);
    ext_image_copy_capture_frame_v1_send_transform(frame, WL_OUTPUT_TRANSFORM_NORMAL);
    ext_image_copy_capture_frame_v1_send_presentation_time(frame, 0, 0, 0);
    ext_image_copy_capture_frame_v1_send_ready(frame);
}

}  // namespace grablet::test
