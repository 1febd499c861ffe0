#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace grablet {

// The names the file sinks give their temporaries: ".grablet-<decimal number>.tmp", hidden
// on POSIX by the leading dot. A sink that finds such a file in a folder knows it is one of
// its own left by a crash; nothing else ever matches.
class TemporaryFileName {
public:
    [[nodiscard]] static std::string For(std::uint32_t number);
    // Exactly the prefix, one or more ASCII digits and the suffix.
    [[nodiscard]] static bool Matches(std::string_view name);

private:
    static constexpr std::string_view kPrefix = ".grablet-";
    static constexpr std::string_view kSuffix = ".tmp";
};

}  // namespace grablet
