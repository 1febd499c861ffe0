#pragma once

#include <cstddef>
#include <cstdint>

struct wl_buffer;
struct wl_shm;

namespace grablet {

// One wl_shm buffer over a memfd of this process, sealed at its size (the compositor cannot
// shrink it under a read) and mapped for reading where pixels must be turned or converted. Making
// one costs the compositor more than a whole screen copy, so the owner keeps it for as long as the
// output's size and format stay the same.
class ShmBuffer {
public:
    // Throws ScreenReadError when no shared memory can be had.
    ShmBuffer(wl_shm* shm, std::uint32_t format, int width, int height, std::size_t stride);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    [[nodiscard]] bool fits(std::uint32_t format, int width, int height, std::size_t stride) const {
        return format == format_ && width == width_ && height == height_ && stride == stride_;
    }
    [[nodiscard]] wl_buffer* get() const { return buffer_; }
    [[nodiscard]] const std::uint8_t* pixels() const { return pixels_; }
    [[nodiscard]] int fd() const { return fd_; }

private:
    std::uint32_t format_;
    int width_;
    int height_;
    std::size_t stride_;
    std::size_t size_;
    int fd_ = -1;
    std::uint8_t* pixels_ = nullptr;
    wl_buffer* buffer_ = nullptr;
};

}  // namespace grablet
