#pragma once

#include "core/FrameView.h"

namespace grablet {

// Reads the pixels of the primary display.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Copies the primary display as it is now. Throws ScreenReadError when the screen
    // cannot be read; never returns a frame that was not filled from the screen.
    [[nodiscard]] virtual FrameView grab() = 0;
    // Gives back buffers kept between grabs (capture switched off). The next grab makes
    // them again.
    virtual void release() {}
};

}  // namespace grablet
