#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/LocaleItem.h"

namespace grablet {

// Where the user's locale items come from. An item that the source cannot deliver is
// std::nullopt; LoadLocaleFormats then applies that item's fallback. Texts are returned as
// the locale holds them (no length or shape check here), so the fallback rules live in one
// place.
class LocaleSource {
public:
    virtual ~LocaleSource() = default;
    // `index` selects the month (0..11) or the day of week (0 = Sunday .. 6) for the name
    // items and is 0 for every other item.
    [[nodiscard]] virtual std::optional<std::string> read(LocaleItem item,
                                                          std::size_t index = 0) const = 0;
};

}  // namespace grablet
