#pragma once

#include <functional>
#include <string>

namespace grablet::test {

// Runs `body` in a forked child and returns the text it produced (or "exception: <what>"
// when it threw). Used for conditions that must not touch the test process itself:
// dropped privileges, resource limits.
std::string RunInChild(const std::function<std::string()>& body);

}  // namespace grablet::test
