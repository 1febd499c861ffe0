#pragma once

#include "core/GrabletError.h"

namespace grablet {

// A date/time format text could not be rendered ("Illegal character in format string").
class ConvertError : public GrabletError {
public:
    using GrabletError::GrabletError;
};

}  // namespace grablet
