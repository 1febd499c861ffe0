#pragma once

#include <windows.h>

#include <string>

namespace grablet {

// What a Win32 error code from creating or writing a file in the user's folder means to the
// user, and what to do about it: the same words as on Linux for the same cause
// (texts::FileProblemText); Windows' own text for the rarer ones; empty for 0.
[[nodiscard]] std::string DescribeWin32FileError(DWORD error);

}  // namespace grablet
