#pragma once

#include "core/GrabletError.h"

namespace grablet {

// The output file could not be created: "Unable to create file "<path>"".
class FileCreateError : public GrabletError {
public:
    using GrabletError::GrabletError;
};

}  // namespace grablet
