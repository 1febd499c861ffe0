#pragma once

#include <windows.h>

#include <chrono>
#include <string>

#include "core/FileSink.h"
#include "core/Sleeper.h"

namespace grablet {

// Writes each file under a temporary name in the target folder (created exclusively, hidden)
// and keeps it open, shared with nobody, until it is published: the data is flushed to disk,
// then the file is renamed through that same handle without replacing anything and made
// visible. So no other process, another Grablet's sweep included, can open, move or delete
// a temporary between its creation and its publication. Every failure deletes the temporary
// (or the published file that could not be made visible) through the handle, so no partial,
// hidden or empty screenshot stays. Paths are UTF-8 and reach Windows as UTF-16, absolute
// ones in the "\\?\" form so that deep folders work.
class Win32FileSink : public FileSink {
public:
    // A temporary nobody holds open and nobody has written for this long was left by a crash.
    static constexpr std::chrono::seconds kStaleAfter{std::chrono::minutes(5)};
    // Deleting through our own handle fails only while a file system filter (a scanner) is
    // busy with the file; it is tried again for up to kDeleteRetries waits of kDeleteRetryWait.
    static constexpr std::chrono::milliseconds kDeleteRetryWait{25};
    static constexpr int kDeleteRetries = 10;

    explicit Win32FileSink(Sleeper& sleeper, std::chrono::seconds staleAfter = kStaleAfter)
        : sleeper_(sleeper), staleAfter_(staleAfter) {}
    ~Win32FileSink() override;
    Win32FileSink(const Win32FileSink&) = delete;
    Win32FileSink& operator=(const Win32FileSink&) = delete;

    [[nodiscard]] char separator() const override { return '\\'; }
    Status stage(const std::string& directory, std::span<const std::uint8_t> bytes) override;
    Status publish(const std::string& name) override;
    void discard() noexcept override;

    // Why the last stage() or publish() failed, as the Win32 error code of the step that
    // failed (ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ...); 0 after a success.
    [[nodiscard]] DWORD lastError() const noexcept { return lastError_; }
    [[nodiscard]] std::string failureReason() const override;

    // Deletes the temporaries crashes left in `directory`: regular hidden files named exactly
    // as TemporaryFileName makes them, not written for staleAfter, that nobody holds open;
    // nothing else, not in subfolders. Returns how many.
    int sweepTemporaries(const std::string& directory) noexcept;

private:
    // Notes `error` as the reason and drops the temporary; returns `status`.
    Status fail(Status status, DWORD error) noexcept;
    // Deletes the open temporary (or the file it became) and closes it; false when it stays.
    bool dropOpenFile() noexcept;
    void closeOpenFile() noexcept;

    Sleeper& sleeper_;
    std::chrono::seconds staleAfter_;
    // The folder with its separator, and the staged temporary, open from creation until it
    // is published or deleted.
    std::wstring base_;
    std::wstring tempPath_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    DWORD lastError_ = ERROR_SUCCESS;
};

// The whole wait stays a short one next to the one-second pause between captures.
static_assert(Win32FileSink::kDeleteRetries * Win32FileSink::kDeleteRetryWait <=
              std::chrono::milliseconds(250));

}  // namespace grablet
