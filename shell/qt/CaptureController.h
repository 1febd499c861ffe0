#pragma once

#include <QObject>
#include <QTimer>
#include <string>

#include "core/CaptureSwitch.h"
#include "core/KeyState.h"
#include "core/ScreenshotSaver.h"
#include "core/ThreadSleeper.h"

class QSocketNotifier;

namespace grablet {

// Drives the capture switch from Qt's loop: the 10 ms precise capture timer, a socket
// notifier on the key state's event descriptor and one on the screen's while a read is open.
// Exceptions from a capture leave the slots unchanged so that the application's exception handler
// reports them.
class CaptureController : public QObject {
    Q_OBJECT
public:
    CaptureController(KeyState& key, ScreenshotSaver& saver, QObject* parent = nullptr);
    ~CaptureController() override;

    [[nodiscard]] bool isOn() const;
    // The folder shown in the main window's folder field.
    void setDirectory(const std::string& directory);

public slots:
    // The switch: the start button and the tray menu's first item.
    void toggle();
    // The error message of a failed capture opened or closed: no capture while it is open.
    void setErrorShown(bool shown);

signals:
    // After every toggle; `on` tells which caption both switch controls show.
    void switched(bool on);
    // A press that took no screenshot, and why.
    void pressNotTaken(grablet::CaptureSwitch::PressNotTaken why);

private:
    void tick();
    // Starts or stops the timer and the fd watching to match the switch and the key source.
    void follow();

    // Keeps one notifier on `fd` (none for -1), each activation a tick.
    void watch(QSocketNotifier*& notifier, int& watchedFd, int fd);

    KeyState& key_;
    ScreenshotSaver& saver_;
    ThreadSleeper sleeper_;
    CaptureSwitch switch_;
    QTimer captureTimer_;
    QSocketNotifier* keyNotifier_ = nullptr;
    int keyFd_ = -1;
    QSocketNotifier* screenNotifier_ = nullptr;
    int screenFd_ = -1;
    bool lostReported_ = false;
};

}  // namespace grablet
