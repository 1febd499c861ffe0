#include "platform/wayland/ShmScreenFrame.h"

#include <cstdio>
#include <string>

#include "core/RowLayoutProblem.h"
#include "core/ScreenReadError.h"
#include "core/TurnToScreen.h"
#include "platform/wayland/ShmPixelConverter.h"

namespace grablet {

namespace {

constexpr std::size_t kBytesPerPixel = 4;  // every format ShmPixelConverter reads

}  // namespace

ShmBuffer& ShmScreenFrame::prepare(wl_shm* shm, std::uint32_t format, int width, int height,
                                   std::size_t stride) {
    if (!ShmPixelConverter(format).supported()) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", format);
        throw ScreenReadError("unsupported pixel format 0x" + std::string(hex));
    }
    // The buffer is made stride x height bytes long, so this is the stride against a row;
    // a short one would have the last rows read past the mapping.
    if (width > 0 && height > 0) {
        const std::size_t rows = stride * static_cast<std::size_t>(height);
        if (const std::string problem = RowLayoutProblem(
                width, height, kBytesPerPixel, stride,
                stride != 0 && rows / stride == static_cast<std::size_t>(height) ? rows : 0);
            !problem.empty()) {
            throw ScreenReadError("the compositor described an unusable picture: " + problem);
        }
    }
    if (!buffer_ || !buffer_->fits(format, width, height, stride)) {
        buffer_.reset();
        buffer_ = std::make_unique<ShmBuffer>(shm, format, width, height, stride);
        ++buffersMade_;
    }
    format_ = format;
    width_ = width;
    height_ = height;
    stride_ = stride;
    return *buffer_;
}

FrameView ShmScreenFrame::show(int transform, bool yInvert) {
    const FrameView filled{buffer_->pixels(), width_, height_, stride_};
    const ShmPixelConverter converter(format_);
    if (converter.asIs(false)) {
        if (!TurnsNothing(transform, yInvert)) {
            return TurnToScreen(filled, transform, yInvert, turned_);
        }
        rows_ = FdFrameRows(buffer_->fd(), stride_, width_);
        return {nullptr, width_, height_, static_cast<std::size_t>(width_) * kBytesPerPixel,
                &rows_};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * kBytesPerPixel;
    converted_.resize(rowBytes * static_cast<std::size_t>(height_));
    converter.convert(filled.pixels, stride_, width_, height_, false, converted_.data());
    return TurnToScreen({converted_.data(), width_, height_, rowBytes}, transform, yInvert,
                        turned_);
}

void ShmScreenFrame::release() {
    rows_ = {};
    buffer_.reset();
    std::vector<std::uint8_t>().swap(converted_);
    std::vector<std::uint8_t>().swap(turned_);
}

}  // namespace grablet
