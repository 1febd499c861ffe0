#include "platform/kwin/KWinScreenSource.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "core/FallbackScreenSource.h"
#include "core/ScreenReadError.h"
#include "platform/kwin/KWinCapture.h"
#include "platform/kwin/KWinWorker.h"

namespace grablet {

KWinScreenSource::KWinScreenSource(OutputLayoutSource& outputs, std::chrono::milliseconds timeout,
                                   const std::string& busAddress)
    : outputs_(outputs),
      timeout_(timeout),
      helper_(QStringLiteral("grablet-kwin"),
              std::make_unique<KWinWorker>(
                  result_, QString::fromStdString(busAddress),
                  QStringLiteral("grablet-kwin-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))) {
}

KWinScreenSource::~KWinScreenSource() = default;

void KWinScreenSource::request() {
    const std::uint64_t id = result_.open();
    std::optional<OutputGeometry> primary;
    for (const OutputGeometry& output : outputs_.outputs()) {
        if (!primary || output.primary) primary = output;
        if (output.primary) break;
    }
    const std::chrono::milliseconds timeout = timeout_;
    helper_.post(
        [id, primary, timeout](KWinWorker& worker) { worker.request(id, primary, timeout); });
}

bool KWinScreenSource::ready() { return result_.ready(); }

int KWinScreenSource::readyFd() const { return result_.fd(); }

FrameView KWinScreenSource::grab() {
    pixels_.clear();
    if (!result_.hasOpen()) request();
    std::optional<KWinResult> outcome = result_.take(timeout_);
    if (!outcome)
        throw ScreenReadError("KWin's screenshot helper did not finish; press Print again");
    if (outcome->refused) throw FallbackScreenSource::Refused(outcome->reason);
    if (outcome->pixels.empty()) throw ScreenReadError(outcome->reason);
    pixels_ = std::move(outcome->pixels);
    return {pixels_.data(), outcome->width, outcome->height, outcome->stride};
}

void KWinScreenSource::release() {
    pixels_ = {};
    result_.drop();
}

bool KWinScreenSource::Offered(const QDBusConnection& bus, std::chrono::milliseconds answerTime) {
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(KWinCapture::kService), QString::fromLatin1(KWinCapture::kPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(KWinCapture::kInterface) << QStringLiteral("Version");
    // Properties are not behind KWin's desktop-file check, so this answers for any program.
    const QDBusMessage reply = bus.call(get, QDBus::Block, static_cast<int>(answerTime.count()));
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1;
}

}  // namespace grablet
