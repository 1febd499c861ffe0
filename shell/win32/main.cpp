// Start-up and shutdown of the Windows program.
#include <windows.h>

#include <exception>
#include <memory>

#include "core/CaptureSwitch.h"
#include "core/LoadLocaleFormats.h"
#include "core/ScreenshotSaver.h"
#include "core/ThreadSleeper.h"
#include "platform/win32/GdiScreenSource.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32FileSink.h"
#include "platform/win32/Win32KeyState.h"
#include "platform/win32/Win32LocaleSource.h"
#include "shell/win32/Mainform.h"
#include "shell/win32/Slist.h"
#include "shell/win32/Win32Application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace grablet;
    // Read once, before the application object and any window exist.
    const Win32LocaleSource localeSource;
    const LocaleFormats formats = LoadLocaleFormats(localeSource);

    Win32Application application(instance);
    try {
        Win32KeyState key;
        GdiScreenSource screen;
        Win32Clock clock;
        Win32FileSink sink;
        ScreenshotSaver saver(screen, clock, formats, sink);
        ThreadSleeper sleeper;
        CaptureSwitch capture(
            key, [&saver](const std::string& directory) { saver.SaveScreenshot(directory); },
            [&saver] { saver.release(); }, sleeper);
        Mainform mainform(instance, application, capture);
        Slist slist(instance, application.window());
        application.setMainWindow(mainform.window());
        application.setCommandHandler([&mainform](WORD id) { mainform.command(id); });
        application.setTeardown([&mainform] { mainform.teardown(); });
        application.run();
        // The exit sequence: slist, then mainform with its timer and tray icon.
        application.setTeardown({});
        application.setCommandHandler({});
        application.setMainWindow(nullptr);
    } catch (...) {
        application.setTeardown({});
        application.setCommandHandler({});
        application.setMainWindow(nullptr);
        application.handleUncaught(std::current_exception());
        return Win32Application::kUncaughtExitCode;
    }
    return 0;
}
