#include "core/CpuAllowance.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace grablet {

namespace {

// A whole number without sign, spaces or anything after it.
std::optional<std::uint64_t> Whole(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

unsigned CpuAllowance::encoderHelpers() const {
    unsigned usable = std::max(cpus, 1U);
    // Only whole CPUs of time count: threads beyond them are throttled together.
    if (quota && *quota < static_cast<double>(usable)) {
        usable = std::max(1U, static_cast<unsigned>(*quota));
    }
    return usable - 1;
}

std::optional<double> CpuAllowance::QuotaOf(std::string_view cpuMax) {
    while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' ')) {
        cpuMax.remove_suffix(1);
    }
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view quota = cpuMax.substr(0, space);
    const std::optional<std::uint64_t> period = Whole(cpuMax.substr(space + 1));
    if (!period || *period == 0 || quota == "max") return std::nullopt;
    const std::optional<std::uint64_t> micros = Whole(quota);
    if (!micros) return std::nullopt;
    return static_cast<double>(*micros) / static_cast<double>(*period);
}

}  // namespace grablet
