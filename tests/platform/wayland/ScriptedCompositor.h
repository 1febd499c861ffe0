#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

struct wl_client;
struct wl_display;
struct wl_event_source;
struct wl_global;
struct wl_resource;

namespace grablet::test {

// A compositor of the test's own, run by libwayland-server on a thread of the test process:
// wl_shm, the outputs it is given (wl_output alone, no xdg-output) and both screen copies
// of the direct routes, zwlr_screencopy_manager_v1 (version 3) and ext-image-copy-capture-v1.
// A copy fills the client's buffer with its output's colour. It can unplug the output at
// (0,0) in the middle of the first copy of it, which Debian 12's headless sway cannot do
// at all and a real monitor does at a moment no test chooses.
class ScriptedCompositor {
public:
    struct Output {
        std::string name;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::uint32_t rgb = 0;  // 0xrrggbb
    };
    // When the output at (0,0) goes away in the first copy of it: right after the
    // compositor described the picture, or when the client asks for the copy itself.
    enum class Unplug { Never, WhileDescribing, WhileCopying };
    // How the compositor answers that copy: with the picture all the same (the copy was
    // done when the monitor went), or with a failure (wlroots' way).
    enum class Answer { Picture, Failure };

    explicit ScriptedCompositor(const std::vector<Output>& outputs, Unplug unplug = Unplug::Never,
                                Answer answer = Answer::Picture);
    ~ScriptedCompositor();
    ScriptedCompositor(const ScriptedCompositor&) = delete;
    ScriptedCompositor& operator=(const ScriptedCompositor&) = delete;

    // Absolute path of the Wayland socket: a display name libwayland takes as it is.
    [[nodiscard]] const std::string& display() const { return display_; }

private:
    // One output as the compositor keeps it: alive after its global is gone, since the
    // client's objects made from it may still send requests.
    struct Served {
        ScriptedCompositor* compositor = nullptr;
        Output described;
        wl_global* global = nullptr;  // null once unplugged
    };
    // An ext-image-copy-capture frame: its output and the buffer attached to it.
    struct ExtFrame {
        Served* output = nullptr;
        wl_resource* session = nullptr;
        wl_resource* buffer = nullptr;
    };

    static void BindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id);
    static void BindScreencopy(wl_client* client, void* data, std::uint32_t version,
                               std::uint32_t id);
    static void BindSources(wl_client* client, void* data, std::uint32_t version, std::uint32_t id);
    static void BindCopies(wl_client* client, void* data, std::uint32_t version, std::uint32_t id);
    static void CaptureOutput(wl_client* client, wl_resource* manager, std::uint32_t id,
                              std::int32_t cursor, wl_resource* output);
    static void CopyWlr(wl_client* client, wl_resource* frame, wl_resource* buffer);
    static void CreateSource(wl_client* client, wl_resource* manager, std::uint32_t id,
                             wl_resource* output);
    static void CreateSession(wl_client* client, wl_resource* manager, std::uint32_t id,
                              wl_resource* source, std::uint32_t options);
    static void CreateFrame(wl_client* client, wl_resource* session, std::uint32_t id);
    static void CaptureExt(wl_client* client, wl_resource* frame);
    static void Destroy(wl_client* client, wl_resource* resource);
    // Fills a wl_shm buffer with one colour.
    static void Fill(wl_resource* buffer, std::uint32_t rgb);

    // The cue, if this is the moment and the output it was meant for: the output goes.
    void unplugAt(Unplug moment, Served& output);
    // Whether this copy of `output` is answered with a failure.
    [[nodiscard]] bool fails(const Served& output) const;

    TempDir dir_;
    std::string display_;
    Unplug unplug_;
    Answer answer_;
    bool unplugged_ = false;
    std::vector<std::unique_ptr<Served>> outputs_;
    wl_display* server_ = nullptr;
    int stop_ = -1;  // eventfd: written to end the thread's loop
    wl_event_source* stopSource_ = nullptr;
    std::thread thread_;
};

}  // namespace grablet::test
