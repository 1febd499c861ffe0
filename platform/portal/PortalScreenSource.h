#pragma once

#include <QImage>
#include <chrono>
#include <string>

#include "core/OutputLayoutSource.h"
#include "platform/portal/PortalResult.h"
#include "platform/portal/PortalWorker.h"
#include "platform/qt/HelperScreenSource.h"

namespace grablet {

// Copies the primary monitor through the desktop's screenshot portal
// (org.freedesktop.portal.Screenshot, non-interactive), the one way a Wayland desktop lets
// an ordinary program read the screen. The portal hands over a PNG of the whole desktop;
// the primary monitor is cut out of it (PortalPicture) with the layout `outputs` gives when
// the picture is taken over, and brought back to its own pixel size where the layout tells
// the scales. The picture is kept until the next grab or release and the frame points into
// it: 32-bit blue, green, red, unused.
//
// The read runs on a helper thread (HelperScreenSource: PortalWorker), so the calling thread
// never waits for the desktop (which may be showing a permission dialog). readyFd() becomes
// readable when the answer or a failure is in; `timeout` (run on the helper thread, so a
// silent portal still ends the read) bounds only the desktop taking the call, not the
// person answering its dialog, so that a late Allow still gives the picture. grab() without
// an open read requests one and blocks until it ends or `timeout` has passed. release()
// (the capture switched off) also has the desktop close the requests it still holds
// (Request.Close), so that its permission dialog goes away.
// Each failure throws ScreenReadError (what happened; what to do). Answers are taken only from the
// portal (PortalRequest); the portal's picture file is read and removed (TakePictureFile), also
// when it comes late; no other file is touched.
class PortalScreenSource : public HelperScreenSource<PortalWorker, PortalResult> {
public:
    PortalScreenSource(OutputLayoutSource& outputs, std::chrono::milliseconds timeout,
                       const std::string& busAddress = {});
    ~PortalScreenSource() override;

    void request() override;
    [[nodiscard]] FrameView grab() override;
    void release() override;

private:
    OutputLayoutSource& outputs_;
    QImage picture_;
};

}  // namespace grablet
