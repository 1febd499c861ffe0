#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace grablet::test {

// A helper program that tells on its first line of output that it is ready (and what it
// offers); stopped by PID in the destructor.
class SpawnedProcess {
public:
    // `environment` entries ("NAME=value") are added to this process's environment.
    SpawnedProcess(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment = {});
    ~SpawnedProcess();
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    // The first line the program wrote, without its newline.
    [[nodiscard]] const std::string& firstLine() const { return firstLine_; }

private:
    pid_t pid_ = -1;
    std::string firstLine_;
};

}  // namespace grablet::test
