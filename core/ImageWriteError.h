#pragma once

#include "core/GrabletError.h"

namespace grablet {

// The encoded image could not be stored completely: "Error while saving bitmap.".
class ImageWriteError : public GrabletError {
public:
    using GrabletError::GrabletError;
};

}  // namespace grablet
