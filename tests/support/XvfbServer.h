#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace grablet::test {

// An Xvfb of its own for one test: Xvfb picks a free display number itself (-displayfd),
// which also tells when it accepts connections. Stopped by PID in the destructor.
class XvfbServer {
public:
    // `args` are extra Xvfb arguments, e.g. {"-screen", "0", "640x480x24"}.
    explicit XvfbServer(const std::vector<std::string>& args);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N"
    [[nodiscard]] const std::string& display() const { return display_; }
    [[nodiscard]] pid_t pid() const { return pid_; }
    // Runs a shell command with DISPLAY pointing at this server; returns its exit status.
    int run(const std::string& command) const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace grablet::test
