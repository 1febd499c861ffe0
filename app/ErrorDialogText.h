#pragma once

#include <QString>
#include <string_view>

namespace grablet {

// Whether every byte from 192 to 247 is followed by the continuation bytes (128..191) that it
// announces. Other bytes above 127 do not count as faults.
[[nodiscard]] bool LeadBytesComplete(std::string_view message);

// The message as the user reads it: UTF-8 when its lead bytes are complete, else the
// locale's 8-bit charset; "." appended unless empty or already there.
[[nodiscard]] QString DisplayedMessage(std::string_view message);

// The whole text of the error dialog for `message`.
[[nodiscard]] QString ErrorDialogText(std::string_view message);

}  // namespace grablet
