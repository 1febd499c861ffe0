#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/OutputLayoutSource.h"
#include "platform/kwin/KWinResult.h"
#include "platform/kwin/KWinWorker.h"
#include "platform/qt/HelperScreenSource.h"

namespace grablet {

// Copies the primary monitor through KWin's own screenshot interface
// (org.kde.KWin.ScreenShot2): raw pixels through a pipe, several times faster than the
// portal and without the PNG KDE's portal leaves in ~/Pictures. The monitor is asked for as
// its area (CaptureArea), which `outputs` gives when the read is requested: KWin 5.27's
// XWayland names its outputs XWAYLAND0, XWAYLAND1 …, not as KWin does, so CaptureScreen has
// no name to go by, while XWayland's monitor rectangles are KWin's logical ones.
// `native-resolution` gives the output's own pixels on HiDPI.
//
// KWin 5.27 to 6.7 serves this only to a program its desktop file names (an absolute Exec=
// and X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2). Any other gets
// NoAuthorized, which grab() throws as FallbackScreenSource::Refused, as it does where KWin
// offers no such interface (not KDE, or too old a KWin); every other failure
// is a ScreenReadError (what happened; what to do).
//
// The read runs on a helper thread (HelperScreenSource: KWinWorker), the pipe is read there
// too; readyFd() becomes readable when the pixels, a failure or `timeout` are in. grab()
// without an open read requests one and blocks until it ends. The frame stays valid until
// the next grab or release.
class KWinScreenSource : public HelperScreenSource<KWinWorker, KWinResult> {
public:
    // `outputs`: the monitors as XWayland lists them (RandrOutputLayout); ChoosePrimary's
    // one is read. Asked in request(), on the caller's thread.
    KWinScreenSource(OutputLayoutSource& outputs, std::chrono::milliseconds timeout,
                     const std::string& busAddress = {});
    ~KWinScreenSource() override;

    void request() override;
    [[nodiscard]] FrameView grab() override;
    void release() override;

private:
    OutputLayoutSource& outputs_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace grablet
