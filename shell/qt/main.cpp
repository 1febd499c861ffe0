// Start-up and shutdown of the desktop program.
#include <QIcon>
#include <QImage>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/LoadLocaleFormats.h"
#include "core/ScreenshotSaver.h"
#include "platform/posix/AtomicFileSink.h"
#include "platform/posix/GlibcLocaleSource.h"
#include "platform/posix/PosixClock.h"
#include "platform/x11/DisplayCheck.h"
#include "platform/x11/TrayDock.h"
#include "platform/x11/XInputKeyState.h"
#include "platform/x11/XcbScreenSource.h"
#include "shell/qt/CaptureController.h"
#include "shell/qt/GrabletApplication.h"
#include "shell/qt/ListWindow.h"
#include "shell/qt/MainWindow.h"
#include "shell/qt/XEmbedTrayIcon.h"

namespace {

[[noreturn]] void Terminated() {
    std::fputs("grablet: an exception escaped during shutdown\n", stderr);
    std::_Exit(grablet::ExceptionPolicy::kUncaughtExitCode);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace grablet;
    std::set_terminate(&Terminated);
    // A file-size limit then makes the write fail with an error instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    std::setlocale(LC_ALL, "");
    const GlibcLocaleSource localeSource;
    const LocaleFormats formats = LoadLocaleFormats(localeSource);

    if (!DisplayCheck()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "grablet: cannot open the X display \"%s\"\n",
                     display != nullptr ? display : "");
        return 1;
    }
    // Everything here (key state, screen copy, tray) talks to the X server, so Qt must too,
    // also in a Wayland session that would otherwise pick its Wayland plugin.
    qputenv("QT_QPA_PLATFORM", "xcb");

    GrabletApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("grablet"));
    // No display name: Qt would append it to every window caption (the folder chooser's
    // included); the windows carry the title "Grablet 1.0" themselves.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));

    int code = 0;
    try {
        XInputKeyState key;
        XcbScreenSource screen;
        PosixClock clock;
        AtomicFileSink sink;
        ScreenshotSaver saver(screen, clock, formats, sink);
        CaptureController controller(key, saver);
        TrayDock dock;
        XEmbedTrayIcon trayIcon(dock, QImage(QStringLiteral(":/TRAYICON")));
        MainWindow mainWindow(controller, trayIcon);
        ListWindow listWindow;
        QObject::connect(&mainWindow, &MainWindow::terminateRequested, &app,
                         &GrabletApplication::requestTerminate);
        app.setMainWindow(&mainWindow);
        app.setTeardown([&] {
            listWindow.hide();
            mainWindow.hide();
            trayIcon.hideIcon();
        });
        mainWindow.showCentred();
        code = app.exec();
        app.setTeardown({});
        app.setMainWindow(nullptr);
    } catch (const std::exception& error) {
        app.setTeardown({});
        app.setMainWindow(nullptr);
        app.handleUncaught(std::string(error.what()));
        return ExceptionPolicy::kUncaughtExitCode;
    } catch (...) {
        app.setTeardown({});
        app.setMainWindow(nullptr);
        app.handleUncaught(std::nullopt);
        return ExceptionPolicy::kUncaughtExitCode;
    }
    return code;
}
