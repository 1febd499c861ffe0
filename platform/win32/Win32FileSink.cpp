#include "platform/win32/Win32FileSink.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "core/FileCreateError.h"
#include "core/ImageWriteError.h"

namespace grablet {

namespace {

std::string FileName(const std::string& stem, int suffix) {
    return suffix == 1 ? stem + ".jpg" : stem + "-" + std::to_string(suffix) + ".jpg";
}

[[noreturn]] void ThrowCreate(const std::string& path) {
    throw FileCreateError("Unable to create file \"" + path + "\"");
}

[[noreturn]] void ThrowWrite() { throw ImageWriteError("Error while saving bitmap."); }

// UTF-16 of a UTF-8 text; nullopt when the text is not valid UTF-8.
std::optional<std::wstring> Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), length);
    return wide;
}

// The temporary file: closed and deleted unless published.
class Temp {
public:
    Temp(HANDLE handle, std::wstring path) : handle_(handle), path_(std::move(path)) {}
    ~Temp() {
        close();
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    Temp(const Temp&) = delete;
    Temp& operator=(const Temp&) = delete;
    [[nodiscard]] HANDLE handle() const { return handle_; }
    [[nodiscard]] const std::wstring& path() const { return path_; }
    bool close() {
        if (handle_ == INVALID_HANDLE_VALUE) return true;
        return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
    }
    void forget() { path_.clear(); }

private:
    HANDLE handle_;
    std::wstring path_;
};

void WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            ThrowWrite();
        }
        done += written;
    }
}

}  // namespace

std::string Win32FileSink::writeNew(const std::string& directory, const std::string& stem,
                                    std::span<const std::uint8_t> bytes) {
    const std::string base = directory + "/";
    const std::string target = base + FileName(stem, 1);
    const std::optional<std::wstring> wideBase = Wide(base);
    if (!wideBase) ThrowCreate(target);

    std::optional<Temp> temp;
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !temp; ++attempt) {
        const std::wstring path = *wideBase + L".grablet-" + std::to_wstring(random()) + L".tmp";
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            temp.emplace(handle, path);
        } else if (GetLastError() != ERROR_FILE_EXISTS) {
            ThrowCreate(target);
        }
    }
    if (!temp) ThrowCreate(target);

    WriteAll(temp->handle(), bytes);
    // The name must not appear before the data is on disk: a crash would leave an empty file.
    if (!FlushFileBuffers(temp->handle()) || !temp->close()) ThrowWrite();

    for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
        const std::string name = FileName(stem, suffix);
        const std::optional<std::wstring> wideName = Wide(name);
        if (!wideName) ThrowCreate(base + name);
        const std::wstring path = *wideBase + *wideName;
        if (MoveFileExW(temp->path().c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
            temp->forget();
            // Only the temporary is short-lived; the screenshot is an ordinary file.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            return base + name;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) ThrowCreate(base + name);
    }
    ThrowCreate(target);
}

}  // namespace grablet
