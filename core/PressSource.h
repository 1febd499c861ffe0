#pragma once

#include "core/KeySource.h"

namespace grablet {

class PrintInput;

// A source of Print that PrintInput asks itself, because its words wait in a queue of its own
// (an X connection, a window's input queue, a socket) until somebody reads them. Sources
// that speak on their own (a bus signal) just tell the PrintInput and need none of this.
class PressSource {
public:
    virtual ~PressSource() = default;

    // Capture switched on: follow the key from now on, and tell `input` of a key held now.
    virtual void arm(PrintInput& input) = 0;
    // Capture switched off: stop following the key, and tell `input` it is up.
    virtual void disarm(PrintInput& input) = 0;
    // Tells `input` what has come and not been read yet, without waiting: before each
    // reading of the key, and before a word from another source is paired with it.
    virtual void readPending(PrintInput& input) = 0;
    // How this source hears the key while armed.
    [[nodiscard]] virtual KeySource mode() const = 0;
};

}  // namespace grablet
