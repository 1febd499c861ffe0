#pragma once

#include <stdexcept>
#include <string>

namespace grablet {

// Base of every error the program reports to the user; what() is the text shown.
class GrabletError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace grablet
