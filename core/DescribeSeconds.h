#pragma once

#include <chrono>
#include <string>

namespace grablet {

// A time limit as the messages give it: "10 s", "0.3 s", "1.25 s". Digits only, so that no
// locale turns the point into a comma.
[[nodiscard]] std::string DescribeSeconds(std::chrono::milliseconds time);

}  // namespace grablet
