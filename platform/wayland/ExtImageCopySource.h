#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ScreenSource.h"
#include "platform/wayland/ShmScreenFrame.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandGlobals.h"
#include "platform/wayland/WaylandOutputs.h"

struct ext_image_copy_capture_frame_v1;
struct ext_image_copy_capture_manager_v1;
struct ext_image_copy_capture_session_v1;
struct ext_output_image_capture_source_manager_v1;
struct wl_registry;

namespace grablet {

// Copies the primary output through the compositor's ext-image-copy-capture-v1 (an output
// made a capture source by ext-output-image-capture-source-manager-v1), the copy sway 1.11+,
// Hyprland and COSMIC share, into a wl_shm buffer of this process. The connection, the
// outputs and the buffer are kept between grabs as for WlrScreencopySource; the capture
// session is made for each grab, since only a session's first frame is copied at once (a
// later one waits until the screen changes).
//
// The primary output is ChoosePrimary's of the outputs as xdg-output lays them out: the one
// at (0,0), else the first. The frame says how its pixels are turned; that is undone before
// the picture is handed on.
class ExtImageCopySource : public ScreenSource {
public:
    // How long a grab waits for the compositor before it gives up.
    static constexpr std::chrono::milliseconds kAnswerTime{2000};

    // `display` empty = $WAYLAND_DISPLAY. Throws GrabletError when no connection can be made
    // or the compositor offers no output image copies to this client.
    explicit ExtImageCopySource(const std::string& display = {},
                                std::chrono::milliseconds answerTime = kAnswerTime);
    ~ExtImageCopySource() override;
    ExtImageCopySource(const ExtImageCopySource&) = delete;
    ExtImageCopySource& operator=(const ExtImageCopySource&) = delete;

    [[nodiscard]] FrameView grab() override;
    void release() override;

    // How many shared-memory buffers grabs have made so far (for tests and measurements).
    [[nodiscard]] std::size_t buffersMade() const { return frame_.buffersMade(); }

private:
    struct Constraints {
        int width = 0;
        int height = 0;
        // The first format offered that ShmPixelConverter hands on as it is, else the first
        // it reads; 0 when none.
        std::uint32_t format = 0;
        bool formatAsIs = false;
        bool done = false;
        bool stopped = false;
    };
    struct Copy {
        int transform = 0;
        bool ready = false;
        bool failed = false;
        std::uint32_t reason = 0;
    };

    static void OnBufferSize(void* data, ext_image_copy_capture_session_v1* session,
                             std::uint32_t width, std::uint32_t height);
    static void OnShmFormat(void* data, ext_image_copy_capture_session_v1* session,
                            std::uint32_t format);
    static void OnDone(void* data, ext_image_copy_capture_session_v1* session);
    static void OnStopped(void* data, ext_image_copy_capture_session_v1* session);
    static void OnTransform(void* data, ext_image_copy_capture_frame_v1* frame,
                            std::uint32_t transform);
    static void OnReady(void* data, ext_image_copy_capture_frame_v1* frame);
    static void OnFailed(void* data, ext_image_copy_capture_frame_v1* frame, std::uint32_t reason);

    // WaylandGlobals' bind: the two managers of this protocol.
    void bind(wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version);
    [[nodiscard]] FrameView copy(const WaylandOutputs::Target& output);

    WaylandConnection connection_;
    std::chrono::milliseconds answerTime_;
    WaylandOutputs outputs_{connection_};
    ShmScreenFrame frame_;
    WaylandGlobals globals_;
    // Let go of before the globals, also when the construction is refused.
    WaylandGlobals::Owned<ext_image_copy_capture_manager_v1> copies_;
    WaylandGlobals::Owned<ext_output_image_capture_source_manager_v1> sources_;
};

}  // namespace grablet
