#pragma once

#include <windows.h>

#include <string>

#include "core/FileSink.h"

namespace grablet {

// Writes each file under a temporary name in the target folder (created exclusively, no
// sharing), flushes it to disk and only then moves it to the name it is given; the move
// never replaces an existing file. Every failure removes the temporary, so no partial or
// empty screenshot appears under a real name. Paths are UTF-8 and reach Windows as UTF-16.
class Win32FileSink : public FileSink {
public:
    Win32FileSink() = default;
    ~Win32FileSink() override;
    Win32FileSink(const Win32FileSink&) = delete;
    Win32FileSink& operator=(const Win32FileSink&) = delete;

    [[nodiscard]] char separator() const override { return '\\'; }
    Status stage(const std::string& directory, std::span<const std::uint8_t> bytes) override;
    Status publish(const std::string& name) override;
    void discard() noexcept override;

private:
    // The folder with its separator, and the staged temporary's full path.
    std::wstring base_;
    std::wstring tempPath_;
};

}  // namespace grablet
