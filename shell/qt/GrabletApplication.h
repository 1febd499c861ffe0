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

    // The window that the error dialog is modal to; other windows (the tray icon and its
    // menu) stay usable while it is open.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    // What must vanish from the screen before the program ends at once (windows, tray icon).
    void setTeardown(std::function<void()> teardown);

    // Reports an exception that left an event handler: a diagnostic line on standard error
    // and, unless termination was requested, the error dialog. `message` is empty for a
    // thrown object that is no exception. A second exception before the first one's dialog
    // was answered ends the process with 0 at once.
    void handleException(const std::optional<std::string>& message);

    // The same for an exception outside the message loop; the dialog, if any, is shown
    // before this returns.
    void handleUncaught(const std::optional<std::string>& message);

    [[nodiscard]] bool terminated() const { return terminated_; }

public slots:
    // Ends the message loop after its current pass; an open error dialog closes as Cancel.
    void requestTerminate();

private:
    // Returns the text to show, or nothing when no dialog is due.
    std::optional<QString> enter(const std::optional<std::string>& message);
    // Runs the dialog; returns after OK, ends the process on any other answer.
    void showErrorDialog(const QString& text);
    [[noreturn]] void endAtOnce();

    std::function<void()> teardown_;
    QWidget* mainWindow_ = nullptr;
    bool handling_ = false;
    bool messagesOff_ = false;
    bool terminated_ = false;
};

}  // namespace grablet
