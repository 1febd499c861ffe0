#pragma once

#include <string>

#include "core/PressSource.h"
#include "core/PrintInput.h"

namespace grablet::test {

// A source whose words wait until the PrintInput asks: 'P' press, 'R' release, 'B' the
// compositor ran the binding, each told with the input's time of asking.
class FakePressSource final : public PressSource {
public:
    using TimePoint = PrintInput::TimePoint;

    void arm(PrintInput& input) override {
        ++arms;
        if (held) input.press();
    }
    void disarm(PrintInput& input) override {
        ++disarms;
        if (held) input.release();
    }
    void readPending(PrintInput& input) override {
        for (const char word : waiting) {
            if (word == 'P') input.press();
            if (word == 'R') input.release();
            if (word == 'B') input.bindingRan(now);
        }
        waiting.clear();
    }
    [[nodiscard]] KeySource mode() const override { return kind; }

    std::string waiting;
    // The key is down at arm() time.
    bool held = false;
    KeySource kind = KeySource::Events;
    TimePoint now;
    int arms = 0;
    int disarms = 0;
};

}  // namespace grablet::test
