#pragma once

#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "core/CpuAllowance.h"

namespace grablet {

// The CPUs in this process's affinity mask (set by `start /affinity`, a job object or the
// Task Manager), within the processor group it started in; the online count where Windows
// gives no mask. Windows has no quota the encoder reads.
inline CpuAllowance ReadProcessCpuAllowance() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0) {
        return {std::max(std::thread::hardware_concurrency(), 1U), {}};
    }
    return {static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process))), {}};
}

}  // namespace grablet
