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
    // Gives back what captures keep between them (screen buffers) and drops an open read.
    using Release = std::function<void()>;
    // The screen read's first half: starts it and says whether the capture can run now.
    // Where the desktop takes its time to answer (a portal), the switch stays busy and the
    // capture runs at the first tick after `ready` says so; nobody waits meanwhile.
    struct ScreenRead {
        std::function<void()> request;
        std::function<bool()> ready;
    };
    // Why a press took no screenshot, for the shell to say so: every press ends in a file or
    // in words.
    enum class PressNotTaken {
        // The desktop still holds the last press's read (a permission dialog may wait for
        // the user): one request at a time, so this press is not queued.
        DesktopStillAnswering,
        // The error message of a failed capture waits for OK or Cancel: a capture now could
        // fail again inside it.
        ErrorShown,
    };
    using Unanswered = std::function<void(PressNotTaken)>;
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kTickInterval{10};
    static constexpr std::chrono::milliseconds kPause{1000};
    // A screen read the desktop answered later than this was answered by a person at its
    // dialog (a held key's next read takes 0.2 s on GNOME): that dialog took the keyboard,
    // so the release of the press that asked went to it, and the key is taken as up. A held
    // key whose reads take longer gives one file instead of one a second; the other way
    // round, one Allow would give a file every second until the next press.
    static constexpr std::chrono::milliseconds kAnsweredByAPerson{500};

    // `read` empty: the screen is read within the capture itself.
    CaptureSwitch(KeyState& key, Capture capture, Release release, Sleeper& sleeper,
                  ScreenRead read = {});

    // Told of each press that takes no screenshot: while the desktop holds a read, once per
    // read; while the error message is shown, at each press.
    void setUnanswered(Unanswered unanswered) { unanswered_ = std::move(unanswered); }
    // The error message of a failed capture opened or closed. While it is open a press
    // starts no capture.
    void setErrorShown(bool shown) { errorShown_ = shown; }
    // The clock that times the desktop's answers; without one, no answer ends a hold.
    void setSteadyClock(SteadyNow now) { now_ = std::move(now); }

    [[nodiscard]] bool isOn() const { return on_; }
    // Flips capture on or off and returns the new state. Directory and `busy` are untouched.
    bool toggle();

    void setDirectory(std::string directory) { directory_ = std::move(directory); }
    [[nodiscard]] const std::string& directory() const { return directory_; }
    // From a press until the pause after its capture has passed (or the capture failed).
    [[nodiscard]] bool busy() const { return busy_ || requesting_; }
    // Between the screen read's request and its answer.
    [[nodiscard]] bool requesting() const { return requesting_; }
    // True after a capture failed while the key was held, until it has been seen up once.
    [[nodiscard]] bool waitingForRelease() const { return waitingForRelease_; }

    // workTimer: key down, not busy and not waiting for a release -> capture, pause.
    // With a screen read that takes time: the press requests it, and the tick that finds it
    // ready captures. An exception from the capture leaves here unchanged with `busy` false.
    void tick();

    // Whether the 10 ms ticks must run now. With an event source they are only needed while
    // the key may be down, so an idle switched-on program does not wake up.
    [[nodiscard]] bool ticksNeeded() const;

private:
    void capture();
    void tell(PressNotTaken why);
    // The desktop's dialog took the keyboard while it asked: the key is up until pressed.
    void letGoOfKey();

    KeyState& key_;
    Capture capture_;
    Release release_;
    Sleeper& sleeper_;
    ScreenRead read_;
    Unanswered unanswered_;
    SteadyNow now_;
    std::chrono::steady_clock::time_point requestedAt_{};
    std::string directory_;
    bool on_ = false;
    bool busy_ = false;
    bool requesting_ = false;
    bool waitingForRelease_ = false;
    bool errorShown_ = false;
    // Whether the key is held at the last reading (down, and no release seen with it).
    bool held_ = false;
    // Whether the desktop holding the read was told of a press already.
    bool toldOfWaiting_ = false;
    // Last reading of the key; starts true when switched on so that the first tick reads it.
    bool keyMayBeDown_ = false;
};

}  // namespace grablet
