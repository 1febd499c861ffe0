#pragma once

#include <vector>

#include "core/OutputGeometry.h"

namespace grablet {

// The monitors of the desktop as they are now, asked at every capture so that a change of
// layout takes effect at the next one.
class OutputLayoutSource {
public:
    virtual ~OutputLayoutSource() = default;
    // May be empty when the desktop tells nothing about its monitors.
    [[nodiscard]] virtual std::vector<OutputGeometry> outputs() = 0;
};

}  // namespace grablet
