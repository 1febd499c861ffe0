#include "platform/sway/SwaySocketSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ChooseSwaySocket.h"

namespace grablet {

namespace {

// What /proc says of `pid`: whether it exists, and its command name (up to 15 bytes, and a
// line end).
void ReadProcess(long pid, SwaySocketCandidate& candidate) {
    const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
    const int fd = ::open(comm.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    candidate.processAlive = true;
    std::array<char, 64> text{};
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (got <= 0) return;
    std::string_view name(text.data(), static_cast<std::size_t>(got));
    if (name.ends_with('\n')) name.remove_suffix(1);
    candidate.processIsSway = name == "sway";
}

}  // namespace

SwaySocketSearch::SwaySocketSearch(const std::string& runtimeDir) {
    DIR* dir = ::opendir(runtimeDir.c_str());
    if (dir == nullptr) return;
    std::vector<SwaySocketCandidate> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<SwaySocketName> name = ParseSwaySocketName(entry->d_name);
        if (!name) continue;
        struct stat info {};
        // The file itself, never what a link points at.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        SwaySocketCandidate candidate;
        candidate.name = entry->d_name;
        candidate.ownerUid = info.st_uid;
        candidate.isSocket = S_ISSOCK(info.st_mode);
        candidate.madeNs =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        ReadProcess(name->pid, candidate);
        candidates.push_back(std::move(candidate));
    }
    ::closedir(dir);
    const SwaySocketChoice choice = ChooseSwaySocket(candidates, ::geteuid());
    qualified_ = choice.qualified;
    if (choice.taken) path_ = runtimeDir + "/" + candidates[*choice.taken].name;
}

}  // namespace grablet
