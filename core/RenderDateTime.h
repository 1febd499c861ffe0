#pragma once

#include <string>
#include <string_view>

#include "core/ClockReading.h"
#include "core/LocaleFormats.h"

namespace grablet {

// Renders a date/time picture ("dd.mm.yyyy", "hh:nn:ss", ...) for one clock reading.
// The result holds at most 255 bytes. Throws ConvertError for an "A" that starts no
// AM/PM form.
std::string RenderDateTime(std::string_view format, const ClockReading& reading,
                           const LocaleFormats& formats);

}  // namespace grablet
