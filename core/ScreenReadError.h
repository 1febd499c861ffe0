#pragma once

#include <string>

#include "core/GrabletError.h"

namespace grablet {

// The screen could not be read; nothing is written for such a capture. The text the user
// sees is always "Unable to read the screen: " and then `reason`: what happened and, where
// the user can do something about it, what to do.
class ScreenReadError : public GrabletError {
public:
    explicit ScreenReadError(const std::string& reason)
        : GrabletError(kPrefix + reason), reason_(reason) {}

    // The reason alone, for a line that has its own beginning.
    [[nodiscard]] const std::string& reason() const { return reason_; }

    static constexpr const char* kPrefix = "Unable to read the screen: ";

private:
    std::string reason_;
};

}  // namespace grablet
