#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/FrameRows.h"
#include "core/FrameView.h"
#include "core/ScreenReadError.h"

namespace grablet::test {

// Hands out the rows of a frame in memory the way a shared-memory file does, by copy;
// from row `failFrom` on the read fails as a truncated file's would.
class CopiedFrameRows : public FrameRows {
public:
    explicit CopiedFrameRows(const FrameView& frame, int failFrom = -1)
        : frame_(frame), failFrom_(failFrom) {}

    void copyRows(int first, int count, std::uint8_t* out) const override {
        if (failFrom_ >= 0 && first + count > failFrom_) {
            throw ScreenReadError("the copied rows ended early");
        }
        const std::size_t rowBytes = static_cast<std::size_t>(frame_.width) * 4;
        for (int y = first; y < first + count; ++y) {
            std::memcpy(out, frame_.pixels + static_cast<std::size_t>(y) * frame_.stride, rowBytes);
            out += rowBytes;
        }
    }

    // The same frame seen through these rows.
    [[nodiscard]] FrameView view() const {
        return {nullptr, frame_.width, frame_.height, static_cast<std::size_t>(frame_.width) * 4,
                this};
    }

private:
    FrameView frame_;
    int failFrom_;
};

}  // namespace grablet::test
