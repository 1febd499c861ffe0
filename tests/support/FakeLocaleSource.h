#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/LocaleSource.h"

namespace grablet::test {

// Locale items the test sets; every other item cannot be read.
class FakeLocaleSource : public LocaleSource {
public:
    FakeLocaleSource& set(LocaleItem item, std::string text, std::size_t index = 0) {
        items_[{item, index}] = std::move(text);
        return *this;
    }
    [[nodiscard]] std::optional<std::string> read(LocaleItem item,
                                                  std::size_t index) const override {
        auto it = items_.find({item, index});
        if (it == items_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::pair<LocaleItem, std::size_t>, std::string> items_;
};

}  // namespace grablet::test
