#pragma once

#include <QDBusConnection>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/OutputLayoutSource.h"
#include "core/ScreenSource.h"
#include "platform/kwin/KWinResult.h"
#include "platform/posix/HandOver.h"
#include "platform/qt/HelperThread.h"

namespace grablet {

class KWinWorker;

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
// NoAuthorized, which grab() throws as FallbackScreenSource::Refused; every other failure
// is a ScreenReadError (what happened; what to do).
//
// request() only posts the read to a helper thread with its own D-Bus connection and
// returns; the pipe is read there too. readyFd() becomes readable when the pixels, a
// failure or `timeout` are in; grab() then returns at once. grab() without an open read
// requests one and blocks until it ends. The frame stays valid until the next grab or
// release.
//
// Needs a QCoreApplication. `busAddress` empty: the session bus.
class KWinScreenSource : public ScreenSource {
public:
    // `outputs`: the monitors as XWayland lists them (RandrOutputLayout); the one flagged
    // primary is read, else the first. Asked in request(), on the caller's thread.
    KWinScreenSource(OutputLayoutSource& outputs, std::chrono::milliseconds timeout,
                     const std::string& busAddress = {});
    ~KWinScreenSource() override;
    KWinScreenSource(const KWinScreenSource&) = delete;
    KWinScreenSource& operator=(const KWinScreenSource&) = delete;

    void request() override;
    [[nodiscard]] bool ready() override;
    [[nodiscard]] int readyFd() const override;
    [[nodiscard]] FrameView grab() override;
    void release() override;

    // Whether KWin offers ScreenShot2 on `bus` (its Version property answers), for choosing
    // the route at start-up; takes no screenshot and waits at most about `answerTime`.
    // True does not mean this program is allowed to use it.
    [[nodiscard]] static bool Offered(const QDBusConnection& bus,
                                      std::chrono::milliseconds answerTime = kOfferedAnswerTime);

    static constexpr std::chrono::milliseconds kOfferedAnswerTime{500};

private:
    OutputLayoutSource& outputs_;
    std::chrono::milliseconds timeout_;
    HandOver<KWinResult> result_;
    HelperThread<KWinWorker> helper_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace grablet
