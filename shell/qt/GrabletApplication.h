#pragma once

#include <QApplication>
#include <functional>
#include <optional>
#include <string>

#include "core/ExceptionPolicy.h"

namespace grablet {

// The application object: catches what leaves every event handler (clicks, menu items,
// timer ticks) and carries out ExceptionPolicy's decisions: diagnostic lines on standard
// error, the error dialog, the end at once.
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

    // An exception that left an event handler. `message` is nothing for a thrown object
    // that is no exception.
    void handleException(const std::optional<std::string>& message);

    // An exception outside the message loop; the dialog, if any, is answered before this
    // returns. The caller then ends with ExceptionPolicy::kUncaughtExitCode.
    void handleUncaught(const std::optional<std::string>& message);

    [[nodiscard]] bool terminated() const { return policy_.terminated(); }

public slots:
    // Ends the message loop after its current pass; an open error dialog closes as Cancel.
    void requestTerminate();
    // Brings the open error dialog to the front and asks for the user's attention.
    void raiseErrorDialog();

signals:
    // From the exception that calls for the error dialog until the dialog is answered.
    void errorShown(bool shown);

private:
    // Writes the decision's lines and ends the process when it says so.
    void carryOut(const ExceptionPolicy::Decision& decision);
    // Runs the dialog and carries out the answer.
    void showErrorDialog(const std::string& message);
    [[noreturn]] void endAtOnce();
    void askForAnswer(QWidget* dialog);

    ExceptionPolicy policy_;
    std::function<void()> teardown_;
    QWidget* mainWindow_ = nullptr;
    QWidget* errorDialog_ = nullptr;
};

}  // namespace grablet
