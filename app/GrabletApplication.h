#pragma once

#include <QApplication>
#include <functional>
#include <optional>
#include <string>

namespace grablet {

// The application object: one exception handler for every event handler (clicks, menu
// items, timer ticks), the error dialog, and the terminate request.
class GrabletApplication : public QApplication {
    Q_OBJECT
public:
    GrabletApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // What must vanish from the screen before the program ends at once (windows, tray icon).
    void setTeardown(std::function<void()> teardown);

    // Reports an exception: a diagnostic line on standard error and, unless termination was
    // requested, the error dialog. `message` is empty for a thrown object that is no
    // exception. Returns when the user chose OK; ends the process with 0 on any other answer
    // or when it is entered again while the dialog is open.
    void handleException(const std::optional<std::string>& message);

    [[nodiscard]] bool terminated() const { return terminated_; }

public slots:
    // Ends the message loop after its current pass; an open error dialog closes as Cancel.
    void requestTerminate();

private:
    [[noreturn]] void endAtOnce();

    std::function<void()> teardown_;
    bool handling_ = false;
    bool messagesOff_ = false;
    bool terminated_ = false;
};

}  // namespace grablet
