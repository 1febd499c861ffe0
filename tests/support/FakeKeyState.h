#pragma once

#include "core/KeyState.h"

namespace grablet::test {

// A Print key the test holds down or lets go of, counting what the program asked of it.
class FakeKeyState final : public KeyState {
public:
    void arm() override { ++arms; }
    void disarm() override { ++disarms; }
    bool printDown() override {
        ++reads;
        return down;
    }
    [[nodiscard]] bool releasedAtLastRead() const override { return released; }
    void letGo() override {
        ++letGoes;
        down = false;
    }
    [[nodiscard]] KeySource source() const override { return mode; }
    [[nodiscard]] int eventFd() const override { return mode == KeySource::Events ? 7 : -1; }

    bool down = false;
    // The key went up since the previous read (with `down`: a tap handed over whole).
    bool released = false;
    KeySource mode = KeySource::Events;
    int arms = 0;
    int disarms = 0;
    int reads = 0;
    int letGoes = 0;
};

}  // namespace grablet::test
