#include "shell/qt/GrabletApplication.h"

#include <xcb/xcb.h>

#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "shell/qt/ErrorDialogText.h"
#include "core/Texts.h"

namespace grablet {

GrabletApplication::GrabletApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The main window's close is the terminate request; no window closing by itself ends
    // the loop.
    setQuitOnLastWindowClosed(false);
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
    terminated_ = true;
    // Leaves every running loop, so an open error dialog returns too and ends as Cancel.
    exit(0);
}

std::optional<QString> GrabletApplication::enter(const std::optional<std::string>& message) {
    if (handling_) {
        std::fputs(
            "TApplication.HandleException: there was another exception during showing the "
            "first exception\n",
            stderr);
        endAtOnce();
    }
    handling_ = true;
    if (!messagesOff_) {
        if (message)
            std::fprintf(stderr, "TApplication.HandleException %s\n", message->c_str());
        else
            std::fputs("TApplication.HandleException Strange Exception \n", stderr);
    }
    // A thrown object that is no exception gets no dialog, like the runtime's plain report.
    if (message && !messagesOff_ && !terminated_) return ErrorDialogText(*message);
    handling_ = false;
    return std::nullopt;
}

void GrabletApplication::handleException(const std::optional<std::string>& message) {
    const std::optional<QString> text = enter(message);
    if (!text) return;
    // The dialog runs once the failed handler's event has been delivered: Qt does not
    // deliver a timer's tick again while its previous tick is still being delivered, so a
    // dialog opened inside the tick would keep the capture timer from running meanwhile.
    QMetaObject::invokeMethod(
        this, [this, shown = *text] { showErrorDialog(shown); }, Qt::QueuedConnection);
}

void GrabletApplication::handleUncaught(const std::optional<std::string>& message) {
    if (const std::optional<QString> text = enter(message)) showErrorDialog(*text);
}

void GrabletApplication::showErrorDialog(const QString& text) {
    if (!terminated_) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(texts::kTitle), text,
                        QMessageBox::NoButton, mainWindow_);
        box.setWindowModality(mainWindow_ != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
        box.setTextFormat(Qt::PlainText);
        QPushButton* ok = box.addButton(QMessageBox::Ok);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        ok->setText(QString::fromUtf8(texts::kOk));
        cancel->setText(QString::fromUtf8(texts::kCancel));
        box.setDefaultButton(ok);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == ok && !terminated_) {
            handling_ = false;
            return;
        }
    }
    // Cancel, Escape, the close box, or a terminate request while the dialog was open.
    messagesOff_ = true;
    endAtOnce();
}

void GrabletApplication::endAtOnce() {
    if (teardown_) teardown_();
    // The windows and the tray icon must leave the screen before the process does.
    if (auto* x11 = nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace grablet
