#pragma once

#include "core/LocaleSource.h"

namespace grablet {

// The calling thread's Windows locale (GetThreadLocale) read with GetLocaleInfoA. The
// texts come in the locale's ANSI code page and are handed on as UTF-8. Date pictures are
// passed unchanged: their letters are those RenderDateTime reads, in either case.
class Win32LocaleSource : public LocaleSource {
public:
    [[nodiscard]] std::optional<std::string> read(LocaleItem item,
                                                  std::size_t index = 0) const override;
};

}  // namespace grablet
