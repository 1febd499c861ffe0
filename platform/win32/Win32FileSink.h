#pragma once

#include "core/FileSink.h"

namespace grablet {

// Writes each file under a temporary name in the target directory (created exclusively,
// no sharing), flushes it to disk and only then moves it to the first free name; the move
// never replaces an existing file. Every failure removes the temporary, so no partial or
// empty screenshot appears under a real name. Paths are UTF-8 and reach Windows as UTF-16.
class Win32FileSink : public FileSink {
public:
    std::string writeNew(const std::string& directory, const std::string& stem,
                         std::span<const std::uint8_t> bytes) override;

    // Highest suffix tried before giving up on a name.
    static constexpr int kMaxSuffix = 10000;
};

}  // namespace grablet
