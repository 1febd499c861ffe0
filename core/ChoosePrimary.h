#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/OutputGeometry.h"

namespace grablet {

// The one rule for "the primary monitor", whichever route reads the screen: the output the
// desktop flags primary where it marks one (the first flagged, should two be), else the one
// whose top-left corner is the desktop's origin (0,0), else the first. Outputs without an
// area (switched off, not yet placed) are never chosen. Returns the index into `outputs`;
// none when no output has an area.
std::optional<std::size_t> ChoosePrimary(const std::vector<OutputGeometry>& outputs);

}  // namespace grablet
