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

struct wl_registry;
struct zwlr_screencopy_frame_v1;
struct zwlr_screencopy_manager_v1;

namespace grablet {

// Copies the primary output of a wlroots compositor (sway and its kin) through
// zwlr_screencopy_manager_v1 into a wl_shm buffer of this process. The connection and the
// buffer are kept between grabs: making either costs ten times the copy itself. Nothing
// reads the connection between grabs, so holding the source costs no wake-ups; the events
// that arrive meanwhile (outputs plugged or moved) are taken in at the next grab.
//
// The primary output is ChoosePrimary's of the outputs as xdg-output lays them out. wlroots
// marks no output primary, so it is the one at the desktop's top left corner (0,0), else
// the first. The copy holds the panel's pixels; the output's turn is undone before the
// picture is handed on.
class WlrScreencopySource : public ScreenSource {
public:
    // How long a grab waits for the compositor before it gives up.
    static constexpr std::chrono::milliseconds kAnswerTime{2000};

    // `display` empty = $WAYLAND_DISPLAY. Throws GrabletError when no connection can be made
    // or the compositor offers no screen copies to this client.
    explicit WlrScreencopySource(const std::string& display = {},
                                 std::chrono::milliseconds answerTime = kAnswerTime);
    ~WlrScreencopySource() override;
    WlrScreencopySource(const WlrScreencopySource&) = delete;
    WlrScreencopySource& operator=(const WlrScreencopySource&) = delete;

    [[nodiscard]] FrameView grab() override;
    void release() override;

    // How many shared-memory buffers grabs have made so far (for tests and measurements).
    [[nodiscard]] std::size_t buffersMade() const { return frame_.buffersMade(); }

private:
    struct Capture {
        std::uint32_t format = 0;
        int width = 0;
        int height = 0;
        std::size_t stride = 0;
        bool shm = false;
        bool described = false;
        bool yInvert = false;
        bool ready = false;
        bool failed = false;
        bool newProtocol = false;  // version 3: buffer_done ends the buffer descriptions
    };

    static void OnBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format,
                         std::uint32_t width, std::uint32_t height, std::uint32_t stride);
    static void OnFlags(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t flags);
    static void OnReady(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t, std::uint32_t,
                        std::uint32_t);
    static void OnFailed(void* data, zwlr_screencopy_frame_v1* frame);
    static void OnBufferDone(void* data, zwlr_screencopy_frame_v1* frame);

    // WaylandGlobals' bind: the screencopy manager.
    void bind(wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version);
    [[nodiscard]] FrameView copy(const WaylandOutputs::Target& output);

    WaylandConnection connection_;
    std::chrono::milliseconds answerTime_;
    WaylandOutputs outputs_{connection_};
    ShmScreenFrame frame_;
    WaylandGlobals globals_;
    // Let go of before the globals, also when the construction is refused.
    WaylandGlobals::Owned<zwlr_screencopy_manager_v1> manager_;
    std::uint32_t managerVersion_ = 0;
};

}  // namespace grablet
