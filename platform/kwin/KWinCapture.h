#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/OutputGeometry.h"
#include "platform/kwin/KWinResult.h"

class QDBusPendingCallWatcher;
class QSocketNotifier;

namespace grablet {

// One CaptureArea call to KWin's org.kde.KWin.ScreenShot2 for one monitor's rectangle, in
// the helper thread: the pixels come through a pipe made for this read, the reply tells their size
// and format. Reads the pipe as the bytes come (KWin writes them from a thread of its own, not
// necessarily after we have its reply) and ends with exactly one outcome: the pixels, a
// refusal, an error or `timeout`. The pipe is closed with the object, so KWin never blocks
// on a read nobody takes.
class KWinCapture : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(KWinResult)>;

    static constexpr const char* kService = "org.kde.KWin";
    static constexpr const char* kPath = "/org/kde/KWin/ScreenShot2";
    static constexpr const char* kInterface = "org.kde.KWin.ScreenShot2";
    static constexpr const char* kNotAuthorized = "org.kde.KWin.ScreenShot2.Error.NoAuthorized";

    // `version`: the interface's Version, read once per connection and kept by the owner.
    KWinCapture(QDBusConnection bus, std::optional<unsigned>& version, OutputGeometry monitor,
                std::chrono::milliseconds timeout, Done done, QObject* parent);
    ~KWinCapture() override;
    KWinCapture(const KWinCapture&) = delete;
    KWinCapture& operator=(const KWinCapture&) = delete;

    void start();

    // The options KWin is asked for at interface `version`.
    [[nodiscard]] static QVariantMap Options(unsigned version);

private:
    void askVersion();
    void capture();
    void replied(QDBusPendingCallWatcher* call);
    void readPipe();
    void finishIfComplete();
    void fail(const std::string& reason, bool refused = false);
    void finish(KWinResult outcome);
    void closePipe();

    QDBusConnection bus_;
    std::optional<unsigned>& version_;
    OutputGeometry monitor_;
    std::chrono::milliseconds timeout_;
    Done done_;
    int readFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool eof_ = false;
    bool finished_ = false;
    // The reply's size, once it is in; its format.
    std::optional<KWinResult> replied_;
    std::uint32_t format_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace grablet
