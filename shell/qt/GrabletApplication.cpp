#include "shell/qt/GrabletApplication.h"

#include <xcb/xcb.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/Texts.h"
#include "shell/qt/ErrorDialogText.h"

namespace grablet {

GrabletApplication::GrabletApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The main window's close is the terminate request; no window closing by itself ends
    // the loop.
    setQuitOnLastWindowClosed(false);
    policy_.initialised();
}

bool GrabletApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        handleException(std::string(error.what()));
    } catch (...) {
        handleException(std::nullopt);
    }
    return false;
}

void GrabletApplication::setTeardown(std::function<void()> teardown) {
    teardown_ = std::move(teardown);
}

void GrabletApplication::requestTerminate() {
    policy_.terminateRequested();
    // Leaves every running loop, so an open error dialog returns too and ends as Cancel.
    exit(0);
}

void GrabletApplication::carryOut(const ExceptionPolicy::Decision& decision) {
    for (const std::string& line : decision.diagnostics) std::fprintf(stderr, "%s\n", line.c_str());
    if (decision.next == ExceptionPolicy::Next::EndAtOnce) endAtOnce();
}

void GrabletApplication::handleException(const std::optional<std::string>& message) {
    const ExceptionPolicy::Decision decision = policy_.exceptionLeftHandler(message);
    carryOut(decision);
    if (decision.next != ExceptionPolicy::Next::ShowDialog) return;
    // Said at once, not when the dialog opens: a press in between must not capture either.
    emit errorShown(true);
    // The dialog runs once the failed handler's event has been delivered: Qt does not
    // deliver a timer's tick again while its previous tick is still being delivered, so a
    // dialog opened inside the tick would keep the capture timer from running meanwhile.
    QMetaObject::invokeMethod(
        this, [this, shown = decision.message] { showErrorDialog(shown); }, Qt::QueuedConnection);
}

void GrabletApplication::handleUncaught(const std::optional<std::string>& message) {
    const ExceptionPolicy::Decision decision = policy_.uncaught(message);
    carryOut(decision);
    if (decision.next == ExceptionPolicy::Next::ShowDialog) showErrorDialog(decision.message);
}

void GrabletApplication::showErrorDialog(const std::string& message) {
    bool ok = false;
    // A terminate request that arrived while the dialog was queued answers it at once.
    if (!policy_.terminated()) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(texts::kTitle),
                        ErrorDialogText(message), QMessageBox::NoButton, mainWindow_);
        box.setWindowModality(mainWindow_ != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
        box.setTextFormat(Qt::PlainText);
        QPushButton* okButton = box.addButton(QMessageBox::Ok);
        QPushButton* cancelButton = box.addButton(QMessageBox::Cancel);
        okButton->setText(QString::fromUtf8(texts::kOk));
        cancelButton->setText(QString::fromUtf8(texts::kCancel));
        box.setDefaultButton(okButton);
        box.setEscapeButton(cancelButton);
        // The failure may follow a desktop dialog (a permission asked for a capture) that
        // had the focus: once shown, the dialog asks to come to the front and be answered.
        QTimer::singleShot(0, &box, [this, &box] { askForAnswer(&box); });
        errorDialog_ = &box;
        box.exec();
        errorDialog_ = nullptr;
        ok = box.clickedButton() == okButton;
    }
    if (policy_.dialogAnswered(ok) == ExceptionPolicy::Next::EndAtOnce) endAtOnce();
    emit errorShown(false);
}

void GrabletApplication::raiseErrorDialog() {
    if (errorDialog_ != nullptr) askForAnswer(errorDialog_);
}

void GrabletApplication::askForAnswer(QWidget* dialog) {
    dialog->raise();
    dialog->activateWindow();
    QApplication::alert(dialog);
}

void GrabletApplication::endAtOnce() {
    if (teardown_) teardown_();
    // The windows and the tray icon must leave the screen before the process does.
    if (auto* x11 = nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(ExceptionPolicy::kEndAtOnceExitCode);
}

}  // namespace grablet
