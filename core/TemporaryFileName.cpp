#include "core/TemporaryFileName.h"

#include <algorithm>

namespace grablet {

std::string TemporaryFileName::For(std::uint32_t number) {
    return std::string(kPrefix) + std::to_string(number) + std::string(kSuffix);
}

bool TemporaryFileName::Matches(std::string_view name) {
    if (name.size() <= kPrefix.size() + kSuffix.size()) return false;
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
    const std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace grablet
