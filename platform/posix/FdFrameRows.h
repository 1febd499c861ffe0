#pragma once

#include <cstddef>
#include <cstdint>

#include "core/FrameRows.h"

namespace grablet {

// The rows of a frame that lies in a shared-memory file, read with pread() as the encoder
// reaches them. The file is never mapped here, so the frame stays in the page cache (and in
// the address space of the server that filled it) rather than in this process.
class FdFrameRows : public FrameRows {
public:
    FdFrameRows() = default;
    // `fd` stays owned by the caller; rows start every `stride` bytes from the file's start.
    FdFrameRows(int fd, std::size_t stride, int width);

    void copyRows(int first, int count, std::uint8_t* out) const override;

private:
    void readAt(std::uint8_t* out, std::size_t size, std::size_t offset) const;

    int fd_ = -1;
    std::size_t stride_ = 0;
    std::size_t rowBytes_ = 0;
};

}  // namespace grablet
