// Start-up and shutdown of the Windows program.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "core/CaptureSwitch.h"
#include "core/JpegEncoder.h"
#include "core/JpegJoinCheck.h"
#include "core/LoadLocaleFormats.h"
#include "core/PrintInput.h"
#include "core/ScreenshotSaver.h"
#include "core/Texts.h"
#include "core/ThreadSleeper.h"
#include "core/WorkerPool.h"
#include "platform/win32/GdiScreenSource.h"
#include "platform/win32/ProcessCpuAllowance.h"
#include "platform/win32/RegistryPrintKeySetting.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32FileSink.h"
#include "platform/win32/Win32KeyState.h"
#include "platform/win32/Win32LocaleSource.h"
#include "platform/win32/WindowsBuild.h"
#include "shell/win32/ListWindow.h"
#include "shell/win32/MainWindow.h"
#include "shell/win32/Win32Application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace grablet;
    // Read once, before the application object and any window exist.
    const Win32LocaleSource localeSource;
    const LocaleFormats formats = LoadLocaleFormats(localeSource);

    Win32Application application(instance);
    try {
        // Print: raw input tells the input the capture switch reads, and wakes it.
        Win32KeyState keySource(instance);
        PrintInput key(keySource);
        key.addSource(keySource);
        GdiScreenSource screen;
        Win32Clock clock;
        ThreadSleeper sleeper;
        Win32FileSink sink(sleeper);
        // The encoder's helper threads (std::thread on mingw-w64's POSIX threads), one for
        // each CPU this process may use beside the capturing thread's, parked between
        // captures; one CPU encodes on the capturing thread alone.
        WorkerPool encoderThreads(ReadProcessCpuAllowance().encoderHelpers());
        const JpegJoinCheck joinCheck;
        JpegEncoder encoder(encoderThreads, joinCheck);
        if (!encoder.refusal().empty()) {
            // A GUI program's stderr goes nowhere; the debug output is where its lines go.
            OutputDebugStringA(
                ("grablet: " + encoder.refusal() + "; encoding on one core\n").c_str());
        }
        ScreenshotSaver saver(screen, clock, formats, sink, encoder);
        CaptureSwitch capture(
            key, [&saver](const std::string& directory) { saver.SaveScreenshot(directory); },
            [&saver] { saver.release(); }, sleeper);
        const RegistryPrintKeySetting printKeySetting(WindowsBuild::Running());
        MainWindow mainWindow(instance, application, capture, sink, printKeySetting);
        keySource.setEventHandler([&mainWindow] { mainWindow.keyChanged(); });
        ListWindow listWindow(instance, application.window());
        application.setMainWindow(mainWindow.window());
        application.setCommandHandler([&mainWindow](WORD id) { mainWindow.command(id); });
        application.setTeardown([&mainWindow] { mainWindow.teardown(); });
        // No capture while the error dialog waits for its answer: a press then brings the
        // dialog forward instead of failing again inside it.
        application.setErrorShown([&capture](bool shown) { capture.setErrorShown(shown); });
        capture.setUnanswered([&application](CaptureSwitch::PressNotTaken why) {
            if (why != CaptureSwitch::PressNotTaken::ErrorShown) return;
            OutputDebugStringA(("grablet: " + std::string(texts::kErrorStillShown) + "\n").c_str());
            application.raiseErrorDialog();
        });
        application.run();
        // The exit sequence: the list window, then the main window with its timer and tray
        // icon.
        keySource.setEventHandler({});
        application.setTeardown({});
        application.setErrorShown({});
        application.setCommandHandler({});
        application.setMainWindow(nullptr);
    } catch (...) {
        application.setTeardown({});
        application.setErrorShown({});
        application.setCommandHandler({});
        application.setMainWindow(nullptr);
        application.handleUncaught(std::current_exception());
        return ExceptionPolicy::kUncaughtExitCode;
    }
    return 0;
}
