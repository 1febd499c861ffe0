#pragma once

#include <QString>
#include <string_view>

#include "core/ErrorMessage.h"

namespace grablet {

// The message as the user reads it: UTF-8 when its lead bytes are complete, else the
// locale's 8-bit charset; "." appended unless empty or already there.
[[nodiscard]] QString DisplayedMessage(std::string_view message);

// The whole text of the error dialog for `message`.
[[nodiscard]] QString ErrorDialogText(std::string_view message);

}  // namespace grablet
