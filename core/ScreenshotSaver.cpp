#include "core/ScreenshotSaver.h"

#include "core/ScreenshotName.h"

namespace grablet {

ScreenshotSaver::ScreenshotSaver(ScreenSource& screen, const Clock& clock,
                                 const LocaleFormats& formats, FileSink& sink)
    : screen_(screen), clock_(clock), formats_(formats), writer_(sink), encoder_(ownEncoder_) {}

ScreenshotSaver::ScreenshotSaver(ScreenSource& screen, const Clock& clock,
                                 const LocaleFormats& formats, FileSink& sink, JpegEncoder& encoder)
    : screen_(screen), clock_(clock), formats_(formats), writer_(sink), encoder_(encoder) {}

std::string ScreenshotSaver::SaveScreenshot(const std::string& directory) {
    const FrameView frame = screen_.grab();
    // The name is the moment of the copy, so it is taken after the grab; taking it before
    // the file is made means a name that cannot be rendered leaves nothing behind.
    const std::string stem = ScreenshotName(clock_, formats_);
    const auto bytes = encoder_.encode(frame);
    return writer_.write(directory, stem, bytes);
}

void ScreenshotSaver::release() {
    screen_.release();
    encoder_.release();
}

}  // namespace grablet
