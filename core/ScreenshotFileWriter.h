#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/FileSink.h"

namespace grablet {

// The output name policy: `<folder><separator><stem>.jpg`, or when that name is taken the
// first free of `<stem>-2.jpg`, `<stem>-3.jpg`, ... up to kMaxSuffix. An existing file is
// never replaced, and a failure leaves no new file and no temporary behind.
class ScreenshotFileWriter {
public:
    // Highest suffix tried before giving up on a name.
    static constexpr int kMaxSuffix = 10000;

    explicit ScreenshotFileWriter(FileSink& sink) : sink_(sink) {}

    // Writes `bytes` under the first free name and returns its path. Throws FileCreateError
    // ("Unable to create file "<path>"", the path it failed on) or ImageWriteError ("Error
    // while saving bitmap.").
    std::string write(const std::string& directory, const std::string& stem,
                      std::span<const std::uint8_t> bytes);

    // The file name for the n-th try: the stem, "-n" from the second on, ".jpg".
    [[nodiscard]] static std::string FileName(const std::string& stem, int suffix);

private:
    FileSink& sink_;
};

}  // namespace grablet
