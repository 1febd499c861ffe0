#pragma once

namespace grablet {

// Where a KeyState gets the Print key from while armed.
enum class KeySource {
    // Every change wakes the reader (eventFd() becomes readable; on Windows the shell is
    // called), so nobody needs to wake up while the key is up.
    Events,
    // No trustworthy event stream: the state has to be asked for on every 10 ms tick.
    Polling,
    // The source is gone (a broken X connection) or not armed: nothing will change, so neither
    // ticks nor fd watching make sense until the next arm().
    Lost,
};

}  // namespace grablet
