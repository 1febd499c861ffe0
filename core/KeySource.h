#pragma once

namespace grablet {

// Where a KeyState gets the Print key from while armed.
enum class KeySource {
    // Key events arrive on eventFd(); the state only changes when it becomes readable, so
    // nobody needs to wake up while the key is up.
    Events,
    // No trustworthy event stream: the state has to be asked for on every 10 ms tick.
    Polling,
    // The display connection is gone (or not armed): nothing will ever change, so neither
    // ticks nor fd watching make sense until the next arm().
    Lost,
};

}  // namespace grablet
