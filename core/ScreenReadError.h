#pragma once

#include "core/GrabletError.h"

namespace grablet {

// The screen could not be read; nothing is written for such a capture.
class ScreenReadError : public GrabletError {
public:
    using GrabletError::GrabletError;
};

}  // namespace grablet
