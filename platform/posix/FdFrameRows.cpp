#include "platform/posix/FdFrameRows.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "core/ScreenReadError.h"

namespace grablet {

FdFrameRows::FdFrameRows(int fd, std::size_t stride, int width)
    : fd_(fd), stride_(stride), rowBytes_(static_cast<std::size_t>(width) * 4) {}

void FdFrameRows::copyRows(int first, int count, std::uint8_t* out) const {
    const auto top = static_cast<std::size_t>(first);
    const auto rows = static_cast<std::size_t>(count);
    if (stride_ == rowBytes_) {
        readAt(out, rows * rowBytes_, top * stride_);
        return;
    }
    for (std::size_t y = 0; y < rows; ++y) {
        readAt(out + y * rowBytes_, rowBytes_, (top + y) * stride_);
    }
}

void FdFrameRows::readAt(std::uint8_t* out, std::size_t size, std::size_t offset) const {
    while (size > 0) {
        const ssize_t n = ::pread(fd_, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Not strerror(): bands are read on several threads at once.
            throw ScreenReadError("the screen copy could not be read (" +
                                  std::generic_category().message(errno) + ")");
        }
        if (n == 0) {
            throw ScreenReadError("the screen copy ended before its last row");
        }
        out += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::size_t>(n);
    }
}

}  // namespace grablet
