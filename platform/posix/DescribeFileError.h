#pragma once

#include <string>

namespace grablet {

// What an errno from creating or writing a file in the user's folder means to the user, and
// what to do about it (texts::FileProblemText, the same words as on Windows); the system's
// own text for the rarer ones.
std::string DescribeFileError(int error);

}  // namespace grablet
