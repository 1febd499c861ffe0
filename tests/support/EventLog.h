#pragma once

#include <string>
#include <vector>

namespace grablet::test {

// What the fakes were asked to do, in order, for tests that check the order of calls.
using EventLog = std::vector<std::string>;

// Appends to `log` when one was given.
inline void Note(EventLog* log, std::string event) {
    if (log != nullptr) log->push_back(std::move(event));
}

}  // namespace grablet::test
