#include "platform/posix/ReadCpuAllowance.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <sstream>
#include <thread>

namespace grablet {

namespace {

// The CPUs in the calling thread's affinity mask (at start-up, the process's), with a mask
// as large as the kernel's; the online count where the kernel gives none.
unsigned AffinityCpus() {
    for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<unsigned>(size));
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<unsigned>(size));
        if (sched_getaffinity(0, bytes, set) == 0) {
            const int count = CPU_COUNT_S(bytes, set);
            CPU_FREE(set);
            return static_cast<unsigned>(std::max(count, 1));
        }
        const int error = errno;
        CPU_FREE(set);
        if (error != EINVAL) break;
    }
    return std::max(std::thread::hardware_concurrency(), 1U);
}

// A small file the kernel shows, read whole; nothing unless it is a regular file.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::string text;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::array<char, 4096> buffer{};
        ssize_t got = 0;
        while (text.size() < 65536 && (got = read(fd, buffer.data(), buffer.size())) > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(got));
        }
        close(fd);
        if (got < 0) return std::nullopt;
        return text;
    }
    close(fd);
    return std::nullopt;
}

// The process's cgroup v2 path ("0::/user.slice/…"), when it has one that stays under the
// root.
std::optional<std::string> UnifiedGroup(const std::string& procSelfCgroup) {
    const std::optional<std::string> text = ReadSmallFile(procSelfCgroup);
    if (!text) return std::nullopt;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("0::/", 0) != 0) continue;
        std::string group = line.substr(3);
        if (group.find("/..") != std::string::npos) return std::nullopt;
        return group;
    }
    return std::nullopt;
}

}  // namespace

CpuAllowance ReadCpuAllowance(const std::string& procSelfCgroup, const std::string& cgroupRoot) {
    CpuAllowance allowance;
    allowance.cpus = AffinityCpus();
    std::optional<std::string> group = UnifiedGroup(procSelfCgroup);
    // Every group on the way up may cap its subtree; the tightest cap holds.
    while (group) {
        while (group->size() > 1 && group->back() == '/') {
            group->pop_back();
        }
        const std::string folder = cgroupRoot + (*group == "/" ? "" : *group);
        if (const std::optional<std::string> cpuMax = ReadSmallFile(folder + "/cpu.max")) {
            const std::optional<double> quota = CpuAllowance::QuotaOf(*cpuMax);
            if (quota && (!allowance.quota || *quota < *allowance.quota)) {
                allowance.quota = quota;
            }
        }
        if (*group == "/") break;
        group->erase(std::max<std::size_t>(group->rfind('/'), 1));
    }
    return allowance;
}

}  // namespace grablet
