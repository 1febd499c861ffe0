#pragma once

#include <string>

#include "core/GrabletError.h"

namespace grablet {

// The screen could not be read; nothing is written for such a capture. The text the user
// sees is always "Unable to read the screen: " and then `reason`: what happened and, where
// the user can do something about it, what to do.
class ScreenReadError : public GrabletError {
public:
    explicit ScreenReadError(const std::string& reason) : GrabletError(kPrefix + reason) {}

    static constexpr const char* kPrefix = "Unable to read the screen: ";

protected:
    // For a kind of failure that is handled before the user sees it: the text as it is.
    struct Verbatim {};
    ScreenReadError(const std::string& text, Verbatim /*unused*/) : GrabletError(text) {}
};

}  // namespace grablet
