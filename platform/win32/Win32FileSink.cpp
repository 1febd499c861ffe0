#include "platform/win32/Win32FileSink.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/TemporaryFileName.h"
#include "platform/win32/DescribeWin32FileError.h"
#include "platform/win32/ExtendedLengthPath.h"
#include "platform/win32/WideText.h"

namespace grablet {

namespace {

// Returns ERROR_SUCCESS or the error of the write that failed.
DWORD WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return GetLastError();
        // A disk file takes at least a byte of every write that succeeds; a device that
        // takes nothing without an error cannot take the file either.
        if (written == 0) return ERROR_WRITE_FAULT;
        done += written;
    }
    return ERROR_SUCCESS;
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

// Gives the open file the full path `path`; an existing file or folder there stays.
bool RenameWithoutReplacing(HANDLE file, const std::wstring& path) {
    const std::size_t bytes =
        offsetof(FILE_RENAME_INFO, FileName) + (path.size() + 1) * sizeof(wchar_t);
    std::vector<std::byte> buffer(bytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    std::copy(path.begin(), path.end(), info->FileName);
    info->FileName[path.size()] = L'\0';
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(bytes)) != 0;
}

// Clears every attribute of the open file, then reads back, by the name the user will look
// for, that the file is not hidden: a file the system keeps hidden (Wine hides every name
// beginning with a dot, for one) is not one the user would find.
// When it is not visible, `error` is the error of the call that failed, or ERROR_SUCCESS
// for a file that stays hidden without one (Windows has no code for that).
bool MakeVisible(HANDLE file, const std::wstring& path, DWORD& error) {
    // Zero times leave the file's times as they are.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    const DWORD attributes = SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic))
                                 ? GetFileAttributesW(path.c_str())
                                 : INVALID_FILE_ATTRIBUTES;
    error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) == 0;
}

bool MarkForDeletion(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof(disposition)) != 0;
}

std::uint64_t Ticks(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// FILETIME counts 100-nanosecond ticks.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;

}  // namespace

Win32FileSink::~Win32FileSink() { discard(); }

FileSink::Status Win32FileSink::stage(const std::string& directory,
                                      std::span<const std::uint8_t> bytes) {
    discard();
    lastError_ = ERROR_SUCCESS;
    std::optional<std::wstring> base = FolderBase(directory);
    if (!base) return fail(Status::CreateFailed, ERROR_NO_UNICODE_TRANSLATION);
    base_ = std::move(*base);

    std::random_device random;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100 && file_ == INVALID_HANDLE_VALUE; ++attempt) {
        std::wstring path = base_ + Widen(TemporaryFileName::For(random()));
        // Shared with nobody until it is published or deleted; hidden, so that a folder
        // window open on the target shows no half-written file.
        file_ = CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file_ != INVALID_HANDLE_VALUE) {
            tempPath_ = std::move(path);
        } else if (error = GetLastError(); error != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (file_ == INVALID_HANDLE_VALUE) return fail(Status::CreateFailed, error);

    // The name must not appear before the data is on disk: a crash would leave an empty file.
    error = WriteAll(file_, bytes);
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file_)) error = GetLastError();
    if (error != ERROR_SUCCESS) return fail(Status::WriteFailed, error);
    return Status::Done;
}

FileSink::Status Win32FileSink::publish(const std::string& name) {
    if (file_ == INVALID_HANDLE_VALUE) return Status::CreateFailed;
    lastError_ = ERROR_SUCCESS;
    const std::optional<std::wstring> wideName = WidenExact(name);
    if (!wideName) return fail(Status::CreateFailed, ERROR_NO_UNICODE_TRANSLATION);
    if (!RenameWithoutReplacing(file_, base_ + *wideName)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Status::NameTaken;
        return fail(Status::CreateFailed, error);
    }
    tempPath_ = base_ + *wideName;
    // Only the temporary is hidden; a screenshot that stays hidden is no screenshot saved.
    if (DWORD error = ERROR_SUCCESS; !MakeVisible(file_, tempPath_, error)) {
        return fail(Status::CreateFailed, error);
    }
    closeOpenFile();
    return Status::Done;
}

std::string Win32FileSink::failureReason() const { return DescribeWin32FileError(lastError_); }

FileSink::Status Win32FileSink::fail(Status status, DWORD error) noexcept {
    lastError_ = error;
    discard();
    return status;
}

void Win32FileSink::discard() noexcept {
    if (file_ != INVALID_HANDLE_VALUE) dropOpenFile();
}

bool Win32FileSink::dropOpenFile() noexcept {
    for (int wait = 0;; ++wait) {
        if (MarkForDeletion(file_)) {
            closeOpenFile();
            return true;
        }
        if (wait == kDeleteRetries) break;
        sleeper_.sleep(kDeleteRetryWait);
    }
    // Still hidden under its temporary name (or its published one), where the next sweep of
    // the folder takes it once it is stale. The capture that ends here reports its failure;
    // this says which file stayed.
    OutputDebugStringW((L"Grablet: unable to delete " + tempPath_ + L"\n").c_str());
    closeOpenFile();
    return false;
}

void Win32FileSink::closeOpenFile() noexcept {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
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
        FILETIME nowTime{};
        GetSystemTimeAsFileTime(&nowTime);
        const std::uint64_t now = Ticks(nowTime);
        const auto staleTicks = static_cast<std::uint64_t>(staleAfter_.count()) * kTicksPerSecond;
        // A folder, link or device of that name is somebody else's.
        constexpr DWORD kNotAFile =
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
        int removed = 0;
        do {
            if ((entry.dwFileAttributes & kNotAFile) != 0) continue;
            if (!TemporaryFileName::Matches(Narrow(entry.cFileName))) continue;
            const std::wstring path = *base + entry.cFileName;
            // Shared with nobody: this fails while its writer (ours, another Grablet's,
            // another computer's) or anyone else has it open, and while this handle is
            // open nobody else can take it up.
            HANDLE file = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (file == INVALID_HANDLE_VALUE) continue;
            BY_HANDLE_FILE_INFORMATION info{};
            const bool stale = GetFileInformationByHandle(file, &info) &&
                               (info.dwFileAttributes & kNotAFile) == 0 &&
                               (info.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 &&
                               now >= Ticks(info.ftLastWriteTime) &&
                               now - Ticks(info.ftLastWriteTime) >= staleTicks;
            if (stale && MarkForDeletion(file)) ++removed;
            CloseHandle(file);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
        return removed;
    } catch (...) {
        // Out of memory: the temporaries stay for another time.
        return 0;
    }
}

}  // namespace grablet
