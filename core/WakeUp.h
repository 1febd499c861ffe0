#pragma once

namespace grablet {

// A descriptor that wakes whoever sleeps on the Print key: readable from ring() until
// clear(). What it is depends on the system (an eventfd, the X connection's own socket,
// a window message on Windows), so core only rings and clears it.
class WakeUp {
public:
    virtual ~WakeUp() = default;

    // Something new waits to be read.
    virtual void ring() = 0;
    // Everything waiting is about to be read.
    virtual void clear() = 0;
    // The descriptor to watch for readability; -1 where there is none (the system calls the
    // reader itself, or nothing can come now).
    [[nodiscard]] virtual int fd() const = 0;
};

}  // namespace grablet
