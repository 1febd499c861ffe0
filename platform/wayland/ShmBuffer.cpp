#include "platform/wayland/ShmBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/ScreenReadError.h"

namespace grablet {

namespace {

[[noreturn]] void Fail(const char* what) {
    throw ScreenReadError(std::string(what) + ": " +
                          std::strerror(errno));  // NOLINT(concurrency-mt-unsafe)
}

}  // namespace

ShmBuffer::ShmBuffer(wl_shm* shm, std::uint32_t format, int width, int height, std::size_t stride)
    : format_(format),
      width_(width),
      height_(height),
      stride_(stride),
      size_(stride * static_cast<std::size_t>(height)) {
    // wl_shm pools are sized in int32; the compositor would refuse a larger one anyway.
    if (width <= 0 || height <= 0 || size_ == 0 || size_ > 0x7fffffff) {
        throw ScreenReadError("the compositor asked for a " + std::to_string(width) + "x" +
                              std::to_string(height) + " buffer");
    }
    fd_ = ::memfd_create("grablet-screen", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd_ < 0) Fail("no shared memory");
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0 ||
        ::fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        ::close(fd_);
        Fail("no shared memory");
    }
    void* map = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED) {
        ::close(fd_);
        Fail("no shared memory");
    }
    pixels_ = static_cast<std::uint8_t*>(map);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd_, static_cast<std::int32_t>(size_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(stride),
                                        format);
    // The buffer keeps the pool's memory alive on the compositor's side.
    wl_shm_pool_destroy(pool);
}

ShmBuffer::~ShmBuffer() {
    wl_buffer_destroy(buffer_);
    ::munmap(pixels_, size_);
    ::close(fd_);
}

}  // namespace grablet
