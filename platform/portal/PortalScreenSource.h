#pragma once

#include <QImage>
#include <chrono>
#include <string>

#include "core/OutputLayoutSource.h"
#include "core/ScreenSource.h"
#include "platform/portal/PortalResult.h"
#include "platform/posix/HandOver.h"
#include "platform/qt/HelperThread.h"

namespace grablet {

class PortalWorker;

// Copies the primary monitor through the desktop's screenshot portal
// (org.freedesktop.portal.Screenshot, non-interactive), the one way a Wayland desktop lets
// an ordinary program read the screen. The portal hands over a PNG of the whole desktop;
// the primary monitor is cut out of it (PortalPicture) with the layout `outputs` gives when
// the picture is taken over, and brought back to its own pixel size where the layout tells
// the scales. The picture is kept until the next grab or release and the frame points into
// it: 32-bit blue, green, red, unused.
//
// request() only posts the read to a helper thread with its own D-Bus connection and
// returns: the calling thread never waits for the desktop (which may be showing a
// permission dialog). readyFd() becomes readable when the answer, a failure or `timeout`
// (run on the helper thread, so a silent portal still ends the read) is in; grab() then
// returns at once. grab() without an open read requests one and blocks until it ends.
// Each failure throws ScreenReadError (what happened; what to do). Answers are taken only from the
// portal (PortalRequest); the portal's picture file is read and removed (TakePictureFile), also
// when it comes late; no other file is touched.
//
// Needs a QCoreApplication. `busAddress` empty: the session bus.
class PortalScreenSource : public ScreenSource {
public:
    PortalScreenSource(OutputLayoutSource& outputs, std::chrono::milliseconds timeout,
                       const std::string& busAddress = {});
    ~PortalScreenSource() override;
    PortalScreenSource(const PortalScreenSource&) = delete;
    PortalScreenSource& operator=(const PortalScreenSource&) = delete;

    void request() override;
    [[nodiscard]] bool ready() override;
    [[nodiscard]] int readyFd() const override;
    [[nodiscard]] FrameView grab() override;
    void release() override;

private:
    OutputLayoutSource& outputs_;
    std::chrono::milliseconds timeout_;
    HandOver<PortalResult> result_;
    HelperThread<PortalWorker> helper_;
    QImage picture_;
};

}  // namespace grablet
