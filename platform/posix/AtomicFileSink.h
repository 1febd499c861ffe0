#pragma once

#include <optional>
#include <string>

#include "core/FileSink.h"

namespace grablet {

// Writes each file into an unnamed temporary (O_TMPFILE) in the target folder and then
// links it under the name it is given. The link never replaces anything, so an existing
// file and a planted symlink both stay as they are, and a failed write leaves nothing: the
// temporary has no name until it is complete. File systems without O_TMPFILE get a named
// temporary, which is removed on every failure path.
//
// A write that runs past RLIMIT_FSIZE raises SIGXFSZ; the program ignores that signal so
// that the write fails with EFBIG and is reported instead.
class AtomicFileSink : public FileSink {
public:
    // `syncBeforePublish`: fsync the data before the name appears, so that a crash or power
    // loss cannot leave a named but empty file.
    // `unnamedTemp` false forces the named temporary of file systems without O_TMPFILE.
    explicit AtomicFileSink(bool syncBeforePublish = true, bool unnamedTemp = true);
    ~AtomicFileSink() override;
    AtomicFileSink(const AtomicFileSink&) = delete;
    AtomicFileSink& operator=(const AtomicFileSink&) = delete;

    [[nodiscard]] char separator() const override { return '/'; }
    Status stage(const std::string& directory, std::span<const std::uint8_t> bytes) override;
    Status publish(const std::string& name) override;
    void discard() noexcept override;

private:
    bool syncBeforePublish_;
    bool unnamedTemp_;
    // The staged temporary: its folder, its file, and its name when it has one.
    int dirFd_ = -1;
    int fileFd_ = -1;
    std::optional<std::string> tempName_;
};

}  // namespace grablet
