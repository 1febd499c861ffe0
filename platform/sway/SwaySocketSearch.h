#pragma once

#include <cstddef>
#include <string>

namespace grablet {

// Finds sway's IPC socket where nobody named it (SWAYSOCK and I3SOCK unset: a program started
// by an autostart entry or a user service): sway makes `sway-ipc.<uid>.<pid>.sock` in
// XDG_RUNTIME_DIR. Looks at each such file's owner and kind, and at /proc/<pid>/comm of the
// process its name gives; ChooseSwaySocket picks. Nothing is connected to here.
class SwaySocketSearch {
public:
    // Scans `runtimeDir` for the sockets of this process's effective user.
    explicit SwaySocketSearch(const std::string& runtimeDir);

    // The socket taken; empty when none qualifies.
    [[nodiscard]] const std::string& path() const { return path_; }
    // How many qualified: more than one, and the user is told which was taken.
    [[nodiscard]] std::size_t qualified() const { return qualified_; }

private:
    std::string path_;
    std::size_t qualified_ = 0;
};

}  // namespace grablet
