#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/OutputGeometry.h"

struct wl_output;
struct wl_registry;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace grablet {

class WaylandConnection;

// The compositor's outputs as one connection sees them: wl_output for the name, the mode,
// the scale and the turn, xdg-output for the place and size in the desktop's layout. The
// direct copies ask it for the primary one (ChoosePrimary) at each grab. It binds what the
// owner's registry hands it and lets go of an output the compositor removes (unplugged).
class WaylandOutputs {
public:
    struct Output {
        std::uint32_t global = 0;
        std::uint32_t version = 0;
        wl_output* output = nullptr;
        zxdg_output_v1* xdg = nullptr;
        // The logical place and size by xdg-output (without it: wl_output's place and its
        // current mode's pixels), the name, the scale and the turn; no Wayland compositor
        // flags an output primary to clients.
        OutputGeometry geometry;
        bool sized = false;
        bool placed = false;
    };

    // What a copy needs of the output it copies, taken while the output is there: the
    // compositor may remove it (unplugged) while the copy waits for an answer, and its
    // Output goes with it.
    struct Target {
        std::uint32_t global = 0;
        // For the requests sent before the copy's first wait: a removed output's proxy is
        // destroyed.
        wl_output* output = nullptr;
        OutputGeometry geometry;

        // The output as messages name it.
        [[nodiscard]] std::string which() const;
    };

    explicit WaylandOutputs(WaylandConnection& connection);
    ~WaylandOutputs();
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    // A global of the owner's registry: bound here when it is an output or xdg-output's
    // manager (true), else left to the owner (false).
    bool bind(wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version);
    // A global the compositor removed: its output is let go of, if it was one.
    void remove(std::uint32_t name);

    // ChoosePrimary's output of the layout as it is now: outputs plugged in or moved since
    // the last call announce themselves first. Throws ScreenReadError when the compositor
    // does not answer within `timeout`, or has no placed output.
    [[nodiscard]] Target primary(std::chrono::milliseconds timeout);
    // For a copy after each of its waits: throws ScreenReadError saying the monitor was
    // unplugged where the compositor removed `target`'s output since primary() chose it.
    void requirePresent(const Target& target) const;
    // The placed outputs of the layout as it is now, in the compositor's order. Throws
    // ScreenReadError when the compositor does not answer within `timeout`.
    [[nodiscard]] std::vector<OutputGeometry> layout(std::chrono::milliseconds timeout);

private:
    static void OnLogicalPosition(void* data, zxdg_output_v1* xdg, std::int32_t x, std::int32_t y);
    static void OnLogicalSize(void* data, zxdg_output_v1* xdg, std::int32_t width,
                              std::int32_t height);
    static void OnXdgName(void* data, zxdg_output_v1* xdg, const char* name);
    static void OnOutputGeometry(void* data, wl_output* output, std::int32_t x, std::int32_t y,
                                 std::int32_t, std::int32_t, std::int32_t, const char*, const char*,
                                 std::int32_t transform);
    static void OnOutputMode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
                             std::int32_t height, std::int32_t refresh);
    static void OnOutputScale(void* data, wl_output* output, std::int32_t factor);
    static void OnOutputName(void* data, wl_output* output, const char* name);

    // Takes in what the compositor said since the last call, waiting for new outputs' places.
    void refresh(std::chrono::milliseconds timeout);
    void watch(Output& output);
    static void Drop(Output& output);

    WaylandConnection& connection_;
    zxdg_output_manager_v1* xdgManager_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace grablet
