#pragma once

#include <optional>
#include <string_view>

namespace grablet {

// What this process may run on: the CPUs its affinity allows (not the machine's online
// ones) and, where its control group caps CPU time, that cap in CPUs (quota / period).
struct CpuAllowance {
    unsigned cpus = 1;
    std::optional<double> quota;

    // The encoder's helper threads beside the calling one: one for each whole CPU the
    // process may use beyond the first. A helper on a CPU the process does not have only
    // takes turns with the others, and banding costs more than it gains, so one usable CPU
    // (or less, by quota) means none.
    [[nodiscard]] unsigned encoderHelpers() const;

    // The cap in a cgroup v2 `cpu.max` ("max 100000": none; "50000 100000": half a CPU);
    // nothing for "max" and for anything else than two whole numbers with a positive period.
    [[nodiscard]] static std::optional<double> QuotaOf(std::string_view cpuMax);
};

}  // namespace grablet
