// Start-up and shutdown of the Windows program.
#include <windows.h>

#include <exception>
#include <memory>

#include "core/CaptureSwitch.h"
#include "core/LoadLocaleFormats.h"
#include "core/PrintInput.h"
#include "core/ScreenshotSaver.h"
#include "core/ThreadSleeper.h"
#include "platform/win32/GdiScreenSource.h"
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
        ScreenshotSaver saver(screen, clock, formats, sink);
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
        application.run();
        // The exit sequence: the list window, then the main window with its timer and tray
        // icon.
        keySource.setEventHandler({});
        application.setTeardown({});
        application.setCommandHandler({});
        application.setMainWindow(nullptr);
    } catch (...) {
        application.setTeardown({});
        application.setCommandHandler({});
        application.setMainWindow(nullptr);
        application.handleUncaught(std::current_exception());
        return ExceptionPolicy::kUncaughtExitCode;
    }
    return 0;
}
