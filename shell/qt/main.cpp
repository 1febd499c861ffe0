// Start-up and shutdown of the desktop program, loaded by the `grablet` launcher.
#include <QDBusConnection>
#include <QIcon>
#include <QLoggingCategory>
#include <QString>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/AppId.h"
#include "core/BusAddressStartsProcess.h"
#include "core/CommandLine.h"
#include "core/JpegEncoder.h"
#include "core/JpegJoinCheck.h"
#include "core/LoadLocaleFormats.h"
#include "core/ScreenshotSaver.h"
#include "core/SessionChoice.h"
#include "core/Texts.h"
#include "core/WorkerPool.h"
#include "platform/portal/PortalRegistry.h"
#include "platform/posix/AtomicFileSink.h"
#include "platform/posix/GlibcLocaleSource.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/ReadCpuAllowance.h"
#include "shell/qt/CaptureController.h"
#include "shell/qt/GrabletApplication.h"
#include "shell/qt/ListWindow.h"
#include "shell/qt/MainWindow.h"
#include "shell/qt/PlatformLoader.h"
#include "shell/qt/launcher/SessionBusAddress.h"

namespace {

[[noreturn]] void Terminated() {
    std::fputs("grablet: an exception escaped during shutdown\n", stderr);
    std::_Exit(grablet::ExceptionPolicy::kUncaughtExitCode);
}

}  // namespace

extern "C" [[gnu::visibility("default")]] int grablet_run(int argc, char** argv) {
    using namespace grablet;
    std::set_terminate(&Terminated);
    // A file-size limit then makes the write fail with an error instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    std::setlocale(LC_ALL, "");
    const GlibcLocaleSource localeSource;
    const LocaleFormats formats = LoadLocaleFormats(localeSource);

    // Qt opens the display -display names; the display check and our own X connections
    // (the screen, the Print key, the tray) open DISPLAY's, which has to be the same one.
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.display != nullptr) setenv("DISPLAY", line.display, 1);
    // libdbus starts a process for an address that says to (a bus of its own through the X
    // display for "autolaunch:", which outlives us with nobody of the session on it), and
    // falls back to "autolaunch:" where it finds no address. Qt D-Bus reads the address once,
    // at its first connection, below.
    const SessionBusAddress sessionBus;
    const std::string busAddress = sessionBus.get() != nullptr ? sessionBus.get() : kNoBusAddress;
    setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);

    const SessionFacts displays = PlatformLoader::ReadDisplayFacts();
    if (SessionChoice(displays) == Session::None) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (displays.waylandNamed) {
            std::fprintf(stderr,
                         "grablet: no Wayland compositor answers on \"%s\" and cannot open the "
                         "X display \"%s\"\n",
                         wayland, display != nullptr ? display : "");
        } else {
            std::fprintf(stderr, "grablet: cannot open the X display \"%s\"\n",
                         display != nullptr ? display : "");
        }
        return 1;
    }
    // The windows stay on X (XWayland on a Wayland desktop) where there is one: the same
    // windows as on X11. Without it they are native Wayland windows, on a compositor that
    // answered (Qt aborts the process where none does).
    qputenv("QT_QPA_PLATFORM", displays.xDisplay ? "xcb" : "wayland");

    // The Wayland app id and the desktop file's name: the desktop matches our windows to the
    // menu entry by it.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(appid::kAppId));
    // Qt's platform code speaks to the desktop portal on the session bus while the
    // application is made (the portal's settings; from Qt 6.10 a property of the screenshot
    // portal, before its own Register), and the portal then ties that connection to no name
    // for good. Sent before, our Register is the one the portal takes for the connection the
    // shortcut session uses too. Qt's own attempt, which can never come first, then only
    // fails ("Failed to register with host portal"): its warning is silenced as noise; the
    // shortcut session and the screenshot helper say in their own words what a missing
    // name costs.
    PortalRegistry::SendFirst(QDBusConnection::sessionBus());
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.services.warning=false"));

    GrabletApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("grablet"));
    // No display name: Qt would append it to every window caption (the folder chooser's
    // included); the windows carry the title "Grablet 1.0" themselves.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));

    int code = 0;
    try {
        PlatformLoader platform(displays);
        PosixClock clock;
        AtomicFileSink sink;
        // The encoder's helper threads, one for each CPU this process may use beside the
        // capturing thread's, parked between captures; one CPU encodes on that thread alone.
        WorkerPool encoderThreads(ReadCpuAllowance().encoderHelpers());
        const JpegJoinCheck joinCheck;
        JpegEncoder encoder(encoderThreads, joinCheck);
        if (!encoder.refusal().empty()) {
            std::fprintf(stderr, "grablet: %s; encoding on one core\n", encoder.refusal().c_str());
        }
        ScreenshotSaver saver(platform.screen(), clock, formats, sink, encoder);
        CaptureController controller(platform.key(), saver);
        TrayIcon& trayIcon = platform.trayIcon();
        MainWindow mainWindow(controller, trayIcon);
        ListWindow listWindow;
        QObject::connect(&mainWindow, &MainWindow::terminateRequested, &app,
                         &GrabletApplication::requestTerminate);
        QObject::connect(&app, &GrabletApplication::errorShown, &controller,
                         &CaptureController::setErrorShown);
        QObject::connect(&controller, &CaptureController::pressNotTaken, &app,
                         [&](CaptureSwitch::PressNotTaken why) {
                             if (why == CaptureSwitch::PressNotTaken::ErrorShown) {
                                 std::fprintf(stderr, "grablet: %s\n", texts::kErrorStillShown);
                                 app.raiseErrorDialog();
                             } else {
                                 platform.tell(texts::kDesktopStillAnswering);
                             }
                         });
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
