#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "core/KeyState.h"
#include "core/Sleeper.h"

namespace grablet {

// Capture on/off and the tick that turns a held Print key into screenshots: one capture,
// then a one-second pause with `busy` raised. The timer and fd watching that drive tick()
// live in the shell; this class only says when ticks are needed.
class CaptureSwitch {
public:
    // Takes one screenshot into the directory; throws on failure.
    using Capture = std::function<void(const std::string& directory)>;
    // Gives back what captures keep between them (screen buffers).
    using Release = std::function<void()>;

    static constexpr std::chrono::milliseconds kTickInterval{10};
    static constexpr std::chrono::milliseconds kPause{1000};

    CaptureSwitch(KeyState& key, Capture capture, Release release, Sleeper& sleeper);

    [[nodiscard]] bool isOn() const { return on_; }
    // Flips capture on or off and returns the new state. Directory and `busy` are untouched.
    bool toggle();

    void setDirectory(std::string directory) { directory_ = std::move(directory); }
    [[nodiscard]] const std::string& directory() const { return directory_; }
    [[nodiscard]] bool busy() const { return busy_; }
    // True after a failed capture until the key has been seen up once.
    [[nodiscard]] bool waitingForRelease() const { return waitingForRelease_; }

    // workTimer: key down, not busy and not waiting for a release -> capture, pause.
    // An exception from the capture leaves here unchanged with `busy` false.
    void tick();

    // Whether the 10 ms ticks must run now. With an event source they are only needed while
    // the key may be down, so an idle switched-on program does not wake up.
    [[nodiscard]] bool ticksNeeded() const;

private:
    KeyState& key_;
    Capture capture_;
    Release release_;
    Sleeper& sleeper_;
    std::string directory_;
    bool on_ = false;
    bool busy_ = false;
    bool waitingForRelease_ = false;
    // Last reading of the key; starts true when switched on so that the first tick reads it.
    bool keyMayBeDown_ = false;
};

}  // namespace grablet
