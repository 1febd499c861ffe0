#pragma once

namespace grablet::capture_command {

// How `grablet --capture` ends, for the key bindings and scripts that run it. 1 has meant
// "nobody took the press" since the first release and still means that the session has no
// Grablet; the bus's own failures and silence have codes of their own.
inline constexpr int kHandedOver = 0;
inline constexpr int kNoGrablet = 1;
inline constexpr int kNoSessionBus = 3;
inline constexpr int kNoAnswer = 4;

// The bound on the whole exchange (reaching the bus, authenticating, Hello, the call): a
// Grablet that is there answers at once, and a key press must never leave a process
// waiting behind it.
inline constexpr unsigned kBoundSeconds = 5;

}  // namespace grablet::capture_command
