#pragma once

#include <memory>
#include <string>

#include "support/TempDir.h"
#include "support/bus/SpawnedProcess.h"

namespace grablet::test {

// A D-Bus message bus of its own for one test, which starts no services on demand: a
// portal installed on the machine must not answer in place of the test's fake one.
class PrivateBus {
public:
    // Listens on a socket of its own in a fresh folder, or at `socketPath` when given.
    explicit PrivateBus(const std::string& socketPath = {});

    [[nodiscard]] const std::string& address() const { return daemon_->firstLine(); }
    // The bus daemon's process, for a test that stops it.
    [[nodiscard]] pid_t daemonPid() const { return daemon_->pid(); }

private:
    TempDir dir_;
    std::unique_ptr<SpawnedProcess> daemon_;
};

}  // namespace grablet::test
