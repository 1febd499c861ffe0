#include "platform/win32/Win32FileSink.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>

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

}  // namespace

Win32FileSink::~Win32FileSink() { discard(); }

FileSink::Status Win32FileSink::stage(const std::string& directory,
                                      std::span<const std::uint8_t> bytes) {
    discard();
    const std::optional<std::wstring> folder = WidenExact(directory);
    if (!folder) return Status::CreateFailed;
    base_ = *folder + L'\\';

    HANDLE handle = INVALID_HANDLE_VALUE;
    std::random_device random;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        std::wstring path = base_ + L".grablet-" + std::to_wstring(random()) + L".tmp";
        handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY, nullptr);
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
    if (MoveFileExW(tempPath_.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        tempPath_.clear();
        // Only the temporary is short-lived; the screenshot is an ordinary file.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return Status::Done;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Status::NameTaken;
    discard();
    return Status::CreateFailed;
}

void Win32FileSink::discard() noexcept {
    if (!tempPath_.empty()) DeleteFileW(tempPath_.c_str());
    tempPath_.clear();
}

}  // namespace grablet
