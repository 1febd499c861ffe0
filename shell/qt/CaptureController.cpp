#include "shell/qt/CaptureController.h"

#include <QSocketNotifier>
#include <QtGlobal>

namespace grablet {

namespace {

// Runs on every way out of a slot, the exception from a failed capture included, so that
// the timer and fd watching always match the state the tick left behind.
class FollowOnExit {
public:
    explicit FollowOnExit(std::function<void()> follow) : follow_(std::move(follow)) {}
    ~FollowOnExit() { follow_(); }
    FollowOnExit(const FollowOnExit&) = delete;
    FollowOnExit& operator=(const FollowOnExit&) = delete;

private:
    std::function<void()> follow_;
};

}  // namespace

CaptureController::CaptureController(KeyState& key, ScreenshotSaver& saver, QObject* parent)
    : QObject(parent),
      key_(key),
      saver_(saver),
      switch_(
          key, [&saver](const std::string& directory) { saver.SaveScreenshot(directory); },
          [&saver] { saver.release(); }, sleeper_,
          CaptureSwitch::ScreenRead{[&saver] { saver.requestScreen(); },
                                    [&saver] { return saver.screenReady(); }}) {
    captureTimer_.setInterval(CaptureSwitch::kTickInterval);
    captureTimer_.setTimerType(Qt::PreciseTimer);
    connect(&captureTimer_, &QTimer::timeout, this, &CaptureController::tick);
    switch_.setSteadyClock([] { return std::chrono::steady_clock::now(); });
    switch_.setUnanswered([this](CaptureSwitch::PressNotTaken why) { emit pressNotTaken(why); });
}

CaptureController::~CaptureController() {
    captureTimer_.stop();
    delete keyNotifier_;
    delete screenNotifier_;
    if (switch_.isOn()) key_.disarm();
}

bool CaptureController::isOn() const { return switch_.isOn(); }

void CaptureController::setDirectory(const std::string& directory) {
    switch_.setDirectory(directory);
}

void CaptureController::toggle() {
    {
        FollowOnExit guard([this] { follow(); });
        switch_.toggle();
        lostReported_ = false;
    }
    emit switched(switch_.isOn());
}

void CaptureController::setErrorShown(bool shown) { switch_.setErrorShown(shown); }

void CaptureController::tick() {
    FollowOnExit guard([this] { follow(); });
    switch_.tick();
}

void CaptureController::watch(QSocketNotifier*& notifier, int& watchedFd, int fd) {
    if (fd == watchedFd) return;
    if (notifier != nullptr) {
        // May run inside the notifier's own signal: let Qt delete it afterwards.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    watchedFd = fd;
    if (fd < 0) return;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // An event is a tick at once: the capture starts without waiting for the timer.
    connect(notifier, &QSocketNotifier::activated, this, &CaptureController::tick);
}

void CaptureController::follow() {
    watch(keyNotifier_, keyFd_,
          switch_.isOn() && key_.source() == KeySource::Events ? key_.eventFd() : -1);
    watch(screenNotifier_, screenFd_, switch_.requesting() ? saver_.screenReadyFd() : -1);
    if (switch_.ticksNeeded()) {
        if (!captureTimer_.isActive()) captureTimer_.start();
    } else {
        captureTimer_.stop();
    }
    if (switch_.isOn() && key_.source() == KeySource::Lost && !lostReported_) {
        lostReported_ = true;
        qWarning("grablet: lost the connection to the X server; the Print key is not watched");
    }
}

}  // namespace grablet
