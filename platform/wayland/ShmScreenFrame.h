#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/FrameView.h"
#include "platform/posix/FdFrameRows.h"
#include "platform/wayland/ShmBuffer.h"

struct wl_shm;

namespace grablet {

// The direct copies' shared half: the shared-memory buffer the compositor copies an output
// into, kept for as long as its size and format stay the same, and the picture made of it
// as the user sees it (FrameView's byte order, the output's turn undone).
class ShmScreenFrame {
public:
    // The buffer for a copy of `width` x `height` pixels in wl_shm `format`, rows `stride`
    // bytes apart (the compositor's word, or ours where we choose). Throws ScreenReadError
    // for a format this program cannot read or rows that do not fit the buffer, before the
    // compositor is asked to fill anything.
    [[nodiscard]] ShmBuffer& prepare(wl_shm* shm, std::uint32_t format, int width, int height,
                                     std::size_t stride);
    // The filled buffer as shown on screen: its rows bottom-up first where `yInvert`, then
    // turned back by the output's wl_output `transform`. A buffer shown as it is comes as
    // rows read from its file, so that the frame never becomes this process's memory.
    [[nodiscard]] FrameView show(int transform, bool yInvert);
    // Gives the buffer and the converted rows back.
    void release();

    // How many shared-memory buffers were made so far (for tests and measurements).
    [[nodiscard]] std::size_t buffersMade() const { return buffersMade_; }

private:
    std::unique_ptr<ShmBuffer> buffer_;
    std::uint32_t format_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::size_t buffersMade_ = 0;
    std::vector<std::uint8_t> converted_;
    std::vector<std::uint8_t> turned_;
    FdFrameRows rows_;
};

}  // namespace grablet
