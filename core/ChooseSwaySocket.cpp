#include "core/ChooseSwaySocket.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace grablet {

namespace {

constexpr std::string_view kPrefix = "sway-ipc.";
constexpr std::string_view kSuffix = ".sock";

// A plain decimal number filling the whole text, no sign: what sway's printf wrote.
template <typename Number>
bool ReadNumber(std::string_view text, Number& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<SwaySocketName> ParseSwaySocketName(std::string_view name) {
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix)) {
        return std::nullopt;
    }
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kSuffix.size());
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    SwaySocketName parsed;
    if (!ReadNumber(name.substr(0, dot), parsed.uid) ||
        !ReadNumber(name.substr(dot + 1), parsed.pid) || parsed.pid <= 0) {
        return std::nullopt;
    }
    return parsed;
}

SwaySocketChoice ChooseSwaySocket(const std::vector<SwaySocketCandidate>& candidates,
                                  unsigned uid) {
    SwaySocketChoice choice;
    long takenPid = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const SwaySocketCandidate& c = candidates[i];
        const std::optional<SwaySocketName> name = ParseSwaySocketName(c.name);
        if (!name || name->uid != uid || c.ownerUid != uid || !c.isSocket || !c.processAlive ||
            !c.processIsSway) {
            continue;
        }
        ++choice.qualified;
        if (choice.taken) {
            const SwaySocketCandidate& best = candidates[*choice.taken];
            if (c.madeNs < best.madeNs || (c.madeNs == best.madeNs && name->pid < takenPid)) {
                continue;
            }
        }
        choice.taken = i;
        takenPid = name->pid;
    }
    return choice;
}

}  // namespace grablet
