#pragma once

#include <functional>
#include <string>

namespace grablet::test {

// Runs `body` in a forked child and returns the text it produced (or "exception: <what>"
// when it threw). Used for conditions that must not touch the test process itself:
// dropped privileges, resource limits.
std::string RunInChild(const std::function<std::string()>& body);

// Runs `child` in a forked child with the write end of a pipe (close-on-exec, so an exec'd
// program keeps only what `child` made of it, such as its standard output); the child exits
// with 0 if `child` returns. Returns all that came through the pipe once the child has
// ended, and sets `waitStatus` as waitpid() gives it.
std::string ReadFromChild(const std::function<void(int pipe)>& child, int& waitStatus);

}  // namespace grablet::test
