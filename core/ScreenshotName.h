#pragma once

#include <string>

#include "core/Clock.h"
#include "core/LocaleFormats.h"

namespace grablet {

// The stem of a screenshot's file name: the short date with every "/" removed, "-", and
// the long time with every ":" removed, both from one reading of `clock`.
std::string ScreenshotName(const Clock& clock, const LocaleFormats& formats);

}  // namespace grablet
