#pragma once

#include <windows.h>

#include <chrono>
#include <string>

#include "core/FileSink.h"
#include "core/Sleeper.h"

namespace grablet {

// Writes each file under a temporary name in the target folder (created exclusively, hidden,
// no sharing), flushes it to disk and only then moves it to the name it is given; the move
// never replaces an existing file. Every failure removes the temporary, so no partial or
// empty screenshot appears under a real name. Paths are UTF-8 and reach Windows as UTF-16,
// absolute ones in the "\\?\" form so that deep folders work.
class Win32FileSink : public FileSink {
public:
    // A virus scanner, indexer or sync client opens a new file for a moment just after it
    // is closed; the move is tried again for up to kMoveRetries waits of kMoveRetryWait.
    static constexpr std::chrono::milliseconds kMoveRetryWait{25};
    static constexpr int kMoveRetries = 10;

    explicit Win32FileSink(Sleeper& sleeper) : sleeper_(sleeper) {}
    ~Win32FileSink() override;
    Win32FileSink(const Win32FileSink&) = delete;
    Win32FileSink& operator=(const Win32FileSink&) = delete;

    [[nodiscard]] char separator() const override { return '\\'; }
    Status stage(const std::string& directory, std::span<const std::uint8_t> bytes) override;
    Status publish(const std::string& name) override;
    void discard() noexcept override;

    // Deletes the temporaries a crash left in `directory`: regular files named exactly as
    // TemporaryFileName makes them, nothing else, not in subfolders. Returns how many.
    int sweepTemporaries(const std::string& directory) noexcept;

private:
    Sleeper& sleeper_;
    // The folder with its separator, and the staged temporary's full path.
    std::wstring base_;
    std::wstring tempPath_;
};

}  // namespace grablet
