#pragma once

#include <string>

#include "core/Clock.h"
#include "core/FileSink.h"
#include "core/JpegEncoder.h"
#include "core/LocaleFormats.h"
#include "core/ScreenSource.h"
#include "core/ScreenshotFileWriter.h"

namespace grablet {

// One capture: primary display -> baseline JPEG (quality 75) -> new file named after the
// local date and time.
class ScreenshotSaver {
public:
    // Encodes with a single-thread encoder of its own.
    ScreenshotSaver(ScreenSource& screen, const Clock& clock, const LocaleFormats& formats,
                    FileSink& sink);
    // Encodes with `encoder` (the program's, on its pool of threads).
    ScreenshotSaver(ScreenSource& screen, const Clock& clock, const LocaleFormats& formats,
                    FileSink& sink, JpegEncoder& encoder);

    // Takes one screenshot into `directory` and returns the path written. Throws
    // ScreenReadError, ConvertError, FileCreateError or ImageWriteError; a failure leaves
    // no file behind.
    std::string SaveScreenshot(const std::string& directory);

    // The screen read's first half, for screens that answer later (see ScreenSource).
    void requestScreen() { screen_.request(); }
    [[nodiscard]] bool screenReady() { return screen_.ready(); }
    [[nodiscard]] int screenReadyFd() const { return screen_.readyFd(); }

    // Gives back what is kept between captures (screen buffers); used when capture is
    // switched off.
    void release();

private:
    ScreenSource& screen_;
    const Clock& clock_;
    const LocaleFormats& formats_;
    ScreenshotFileWriter writer_;
    JpegEncoder ownEncoder_;
    JpegEncoder& encoder_;
};

}  // namespace grablet
