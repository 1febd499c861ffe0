#include "platform/kwin/KWinScreenSource.h"

#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "core/ChoosePrimary.h"
#include "core/FallbackScreenSource.h"
#include "core/ScreenReadError.h"
#include "platform/kwin/KWinCapture.h"

namespace grablet {

KWinScreenSource::KWinScreenSource(OutputLayoutSource& outputs, std::chrono::milliseconds timeout,
                                   const std::string& busAddress)
    : HelperScreenSource(QStringLiteral("grablet-kwin"), timeout, busAddress), outputs_(outputs) {}

KWinScreenSource::~KWinScreenSource() = default;

void KWinScreenSource::request() {
    const std::vector<OutputGeometry> outputs = outputs_.outputs();
    std::optional<OutputGeometry> primary;
    if (const std::optional<std::size_t> chosen = ChoosePrimary(outputs)) {
        primary = outputs[*chosen];
    }
    post([primary](KWinWorker& worker, std::uint64_t read, std::chrono::milliseconds timeout) {
        worker.request(read, primary, timeout);
    });
}

FrameView KWinScreenSource::grab() {
    pixels_.clear();
    KWinResult outcome = take("KWin's screenshot helper did not finish; press Print again");
    if (outcome.refused) throw FallbackScreenSource::Refused(outcome.reason);
    if (outcome.pixels.empty()) throw ScreenReadError(outcome.reason);
    pixels_ = std::move(outcome.pixels);
    return {pixels_.data(), outcome.width, outcome.height, outcome.stride};
}

void KWinScreenSource::release() {
    pixels_ = {};
    dropRead();
}

}  // namespace grablet
