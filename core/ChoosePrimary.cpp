#include "core/ChoosePrimary.h"

namespace grablet {

namespace {

bool HasArea(const OutputGeometry& o) { return o.width > 0 && o.height > 0; }

template <typename Wanted>
std::optional<std::size_t> FirstWith(const std::vector<OutputGeometry>& outputs, Wanted wanted) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (HasArea(outputs[i]) && wanted(outputs[i])) return i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> ChoosePrimary(const std::vector<OutputGeometry>& outputs) {
    if (auto flagged = FirstWith(outputs, [](const OutputGeometry& o) { return o.primary; })) {
        return flagged;
    }
    if (auto origin =
            FirstWith(outputs, [](const OutputGeometry& o) { return o.x == 0 && o.y == 0; })) {
        return origin;
    }
    return FirstWith(outputs, [](const OutputGeometry&) { return true; });
}

}  // namespace grablet
