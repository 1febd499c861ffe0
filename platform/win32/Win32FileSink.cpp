#include "platform/win32/Win32FileSink.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "core/TemporaryFileName.h"
#include "platform/win32/ExtendedLengthPath.h"
#include "platform/win32/WideText.h"

namespace grablet {

namespace {

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// The folder as the file calls take it, with one separator after it; nothing for a text
// that is no valid UTF-8.
std::optional<std::wstring> FolderBase(const std::string& directory) {
    const std::optional<std::wstring> folder = WidenExact(directory);
    if (!folder) return std::nullopt;
    std::wstring base = ExtendedLengthPath(*folder);
    if (base.empty() || base.back() != L'\\') base += L'\\';
    return base;
}

// Errors a short-lived open handle of another program gives; anything else will not pass.
bool MayPass(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

}  // namespace

Win32FileSink::~Win32FileSink() { discard(); }

FileSink::Status Win32FileSink::stage(const std::string& directory,
                                      std::span<const std::uint8_t> bytes) {
    discard();
    std::optional<std::wstring> base = FolderBase(directory);
    if (!base) return Status::CreateFailed;
    base_ = std::move(*base);

    HANDLE handle = INVALID_HANDLE_VALUE;
    std::random_device random;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        std::wstring path = base_ + Widen(TemporaryFileName::For(random()));
        // Hidden: a folder window open on the target shows no half-written file.
        handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            tempPath_ = std::move(path);
        } else if (GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) return Status::CreateFailed;

    // The name must not appear before the data is on disk: a crash would leave an empty file.
    const bool written = WriteAll(handle, bytes) && FlushFileBuffers(handle);
    const bool closed = CloseHandle(handle) != 0;
    if (!written || !closed) {
        discard();
        return Status::WriteFailed;
    }
    return Status::Done;
}

FileSink::Status Win32FileSink::publish(const std::string& name) {
    if (tempPath_.empty()) return Status::CreateFailed;
    const std::optional<std::wstring> wideName = WidenExact(name);
    if (!wideName) {
        discard();
        return Status::CreateFailed;
    }
    const std::wstring path = base_ + *wideName;
    for (int wait = 0;; ++wait) {
        if (MoveFileExW(tempPath_.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
            tempPath_.clear();
            // Only the temporary is short-lived and hidden; the screenshot is an ordinary file.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            return Status::Done;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Status::NameTaken;
        if (!MayPass(error) || wait == kMoveRetries) break;
        sleeper_.sleep(kMoveRetryWait);
    }
    discard();
    return Status::CreateFailed;
}

void Win32FileSink::discard() noexcept {
    if (!tempPath_.empty()) DeleteFileW(tempPath_.c_str());
    tempPath_.clear();
}

int Win32FileSink::sweepTemporaries(const std::string& directory) noexcept {
    try {
        const std::optional<std::wstring> base = FolderBase(directory);
        if (!base) return 0;
        WIN32_FIND_DATAW entry{};
        const std::wstring pattern = *base + L'*';
        HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) return 0;
        int removed = 0;
        do {
            // A folder, link or device of that name is somebody else's.
            constexpr DWORD kNotAFile =
                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
            if ((entry.dwFileAttributes & kNotAFile) != 0) continue;
            if (!TemporaryFileName::Matches(Narrow(entry.cFileName))) continue;
            const std::wstring path = *base + entry.cFileName;
            if (path == tempPath_) continue;
            if (DeleteFileW(path.c_str())) ++removed;
        } while (FindNextFileW(search, &entry));
        FindClose(search);
        return removed;
    } catch (...) {
        // Out of memory: the temporaries stay for another time.
        return 0;
    }
}

}  // namespace grablet
