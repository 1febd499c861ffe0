#pragma once

#include <vector>

#include "core/KeyState.h"
#include "core/LatchedKey.h"
#include "core/PressPairing.h"
#include "core/PressSource.h"
#include "core/WakeUp.h"

namespace grablet {

// The one Print key the capture switch reads, whichever way the desktop tells of it: key
// presses and releases (the shortcuts portal, XInput 2, Windows' raw input), and a press in
// one word, from the compositor that ran its capture binding or from a `grablet --capture`
// call. One press can bring both of those; PressPairing counts it once. Everything ends in
// one latch, so a tap shorter than a tick is not lost, and every change rings the wake-up,
// so an idle program sleeps.
//
// The gate: the program that is second in a session leaves Print to the first and takes it
// over when the first is gone. While closed, the key is still read so that its words do not
// pile up, and a press then is forgotten.
class PrintInput final : public KeyState {
public:
    using TimePoint = PressPairing::TimePoint;

    explicit PrintInput(WakeUp& wakeUp, bool open = true) : wakeUp_(wakeUp), open_(open) {}

    // A source this input asks before each reading (see PressSource); it must outlive this.
    void addSource(PressSource& source) { sources_.push_back(&source); }

    // The words of the sources. The held state is followed also while disarmed, so that
    // arm() knows it; a press then does not count.
    void press() { change(&LatchedKey::press); }
    void release() { change(&LatchedKey::release); }
    // The compositor ran the capture binding (read at `now`; its words were read before at
    // `heardAfter`); `grablet --capture` was called.
    void bindingRan(TimePoint now, TimePoint heardAfter);
    void bindingRan(TimePoint now) { bindingRan(now, now); }
    void commandCame(TimePoint now);

    void setOpen(bool open) { open_ = open; }
    [[nodiscard]] bool isOpen() const { return open_; }

    void arm() override;
    void disarm() override;
    [[nodiscard]] bool printDown() override;
    [[nodiscard]] bool releasedAtLastRead() const override;
    void letGo() override { latch_.letGo(); }
    [[nodiscard]] KeySource source() const override;
    [[nodiscard]] int eventFd() const override;

private:
    void change(bool (LatchedKey::*keyEvent)());
    void tap();
    // Lets every asked source tell what waits; nothing rings meanwhile, the reader is awake.
    void readSources();

    WakeUp& wakeUp_;
    bool open_;
    bool armed_ = false;
    bool reading_ = false;
    LatchedKey latch_;
    PressPairing pairing_;
    std::vector<PressSource*> sources_;
};

}  // namespace grablet
