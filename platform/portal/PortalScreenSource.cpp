#include "platform/portal/PortalScreenSource.h"

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/PortalPicture.h"
#include "core/ScreenReadError.h"

namespace grablet {

PortalScreenSource::PortalScreenSource(OutputLayoutSource& outputs,
                                       std::chrono::milliseconds timeout,
                                       const std::string& busAddress)
    : HelperScreenSource(QStringLiteral("grablet-portal"), timeout, busAddress),
      outputs_(outputs) {}

PortalScreenSource::~PortalScreenSource() = default;

void PortalScreenSource::request() {
    post([](PortalWorker& worker, std::uint64_t read, std::chrono::milliseconds timeout) {
        worker.request(read, timeout);
    });
}

FrameView PortalScreenSource::grab() {
    picture_ = QImage();
    PortalResult outcome =
        take("the desktop did not answer in time (is xdg-desktop-portal running?)");
    if (outcome.picture.isNull()) throw ScreenReadError(outcome.reason);

    const std::vector<OutputGeometry> outputs = outputs_.outputs();
    const PortalPicture cut(outcome.picture.width(), outcome.picture.height(), outputs);
    const PictureRect& rect = cut.rect();
    FrameView frame;
    if (cut.width() != rect.width || cut.height() != rect.height) {
        // The picture magnified the primary: back to the monitor's own pixels.
        picture_ =
            outcome.picture.copy(rect.x, rect.y, rect.width, rect.height)
                .scaled(cut.width(), cut.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        frame.pixels = picture_.constBits();
    } else {
        picture_ = std::move(outcome.picture);
        frame.pixels =
            picture_.constBits() +
            static_cast<std::size_t>(rect.y) * static_cast<std::size_t>(picture_.bytesPerLine()) +
            static_cast<std::size_t>(rect.x) * 4;
    }
    frame.width = cut.width();
    frame.height = cut.height();
    frame.stride = static_cast<std::size_t>(picture_.bytesPerLine());
    return frame;
}

void PortalScreenSource::release() {
    picture_ = QImage();
    dropRead();
    // The desktop's dialog for a capture switched off goes away, and switching on again
    // does not leave two requests open at the desktop.
    postToWorker([](PortalWorker& worker) { worker.closeRequests(); });
}

}  // namespace grablet
