#pragma once

namespace grablet {

// A key known only from press and release events. A reader that looks every 10 ms must
// still see a tap that began and ended between two looks, so a press is remembered until
// the next read. "Pending" tells whether anything arrived since the last read: an event
// descriptor that wakes the reader should be readable exactly then.
class LatchedKey {
public:
    // Returns true when this event makes the latch pending (the descriptor must be woken).
    // A press while the key is down repeats it and is no new press.
    bool press();
    bool release();

    // Down now, or went down since the previous read. Clears the remembered press and
    // "pending".
    [[nodiscard]] bool read();
    // Whether a release came between the read before the last read() and its end.
    [[nodiscard]] bool releasedAtLastRead() const { return releasedAtLastRead_; }

    [[nodiscard]] bool pending() const { return pending_; }
    [[nodiscard]] bool isDown() const { return down_; }

    // Forgets presses that have not been read (and "pending") but keeps whether the key is
    // held: switching capture on while the key is held counts it as down.
    void forgetPresses();
    // Takes the key as released without a word from its source, and forgets what was not
    // read: a release that never came.
    void letGo();

private:
    bool notify();

    bool down_ = false;
    bool pressedSinceRead_ = false;
    bool releasedSinceRead_ = false;
    bool releasedAtLastRead_ = false;
    bool pending_ = false;
};

}  // namespace grablet
