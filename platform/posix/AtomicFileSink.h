#pragma once

#include "core/FileSink.h"

namespace grablet {

// Writes each file into an unnamed temporary (O_TMPFILE) in the target directory and then
// links it under the first free name. The link never replaces anything, so an existing
// file and a planted symlink both stay as they are, and a failed write leaves nothing:
// the temporary has no name until it is complete. File systems without O_TMPFILE get a
// named temporary, which is removed on every failure path.
//
// A write that runs past RLIMIT_FSIZE raises SIGXFSZ; the program ignores that signal so
// that the write fails with EFBIG and is reported instead.
class AtomicFileSink : public FileSink {
public:
    // `syncBeforePublish`: fsync the data before the name appears, so that a crash or power
    // loss cannot leave a named but empty file.
    // `unnamedTemp` false forces the named temporary of file systems without O_TMPFILE.
    explicit AtomicFileSink(bool syncBeforePublish = true, bool unnamedTemp = true);

    std::string writeNew(const std::string& directory, const std::string& stem,
                         std::span<const std::uint8_t> bytes) override;

    // Highest suffix tried before giving up on a name.
    static constexpr int kMaxSuffix = 10000;

private:
    bool syncBeforePublish_;
    bool unnamedTemp_;
};

}  // namespace grablet
