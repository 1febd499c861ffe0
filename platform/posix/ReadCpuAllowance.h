#pragma once

#include <string>

#include "core/CpuAllowance.h"

namespace grablet {

// The CPUs this process may run on (its affinity mask, set by taskset, a container or a
// service manager) and the tightest cgroup v2 CPU cap (`cpu.max`) of its group and the
// groups above it. `procSelfCgroup` and `cgroupRoot` name where the kernel shows them.
[[nodiscard]] CpuAllowance ReadCpuAllowance(const std::string& procSelfCgroup = "/proc/self/cgroup",
                                            const std::string& cgroupRoot = "/sys/fs/cgroup");

}  // namespace grablet
