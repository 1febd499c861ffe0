#pragma once

#include <string>
#include <string_view>

namespace grablet {

// Whether every byte from 192 to 247 is followed by the continuation bytes (128..191) that it
// announces. Other bytes above 127 do not count as faults. A message failing this rule is
// read in the system's 8-bit charset by the shell before it is shown.
[[nodiscard]] bool LeadBytesComplete(std::string_view message);

// The message as the user reads it: "." appended unless empty or already there.
[[nodiscard]] std::string WithFullStop(std::string_view message);

// The whole text of the error dialog for an already readable UTF-8 `message`: the message
// with its full stop, an empty line and the two instructions on lines of their own, lines
// ended by `lineBreak` (the platform's own convention).
[[nodiscard]] std::string ErrorDialogBody(std::string_view message, std::string_view lineBreak);

}  // namespace grablet
