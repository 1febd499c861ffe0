#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace grablet {

// Puts bytes into a new file, never replacing an existing one and never leaving a
// partial file behind.
class FileSink {
public:
    virtual ~FileSink() = default;
    // Writes `bytes` as `<stem>.jpg` in `directory` (path = directory + "/" + stem + ".jpg",
    // directory text unchanged). When that name is taken, the next free of `<stem>-2.jpg`,
    // `<stem>-3.jpg`, ... is used. Returns the path written.
    // Throws FileCreateError ("Unable to create file "<path>"") when the file cannot be
    // created, ImageWriteError ("Error while saving bitmap.") when the bytes cannot all be
    // stored; in both cases no new file and no temporary file remain.
    virtual std::string writeNew(const std::string& directory, const std::string& stem,
                                 std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace grablet
