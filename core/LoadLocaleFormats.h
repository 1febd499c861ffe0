#pragma once

#include "core/LocaleFormats.h"

namespace grablet {

class LocaleSource;

// Fills the format settings from the locale items, each item that cannot be read taking
// its fallback. Runs once at start-up.
LocaleFormats LoadLocaleFormats(const LocaleSource& source);

}  // namespace grablet
