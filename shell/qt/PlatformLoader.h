#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "core/KeyState.h"
#include "core/OutputLayoutSource.h"
#include "core/PrintInput.h"
#include "core/RouteChoice.h"
#include "core/ScreenSource.h"
#include "shell/qt/TrayIcon.h"

namespace grablet {

class CaptureCommandService;
class DesktopNotifier;
class GnomePrintWatch;
class PortalShortcutKeyState;
class SwayBindingWatch;
class TrayDock;
class WakeUp;
class XInputKeyState;

// Picks, once at start-up, how this session gives the program its screen, its Print key and
// its tray, and builds those pieces; everything else is the same on every desktop. Says on
// standard error which screen route it took.
class PlatformLoader : public QObject {
    Q_OBJECT
public:
    // Before the application object: whether a compositor answers, whether an X display
    // opens, and whether it is XWayland. Decides which Qt platform the windows use
    // (QT_QPA_PLATFORM), so it comes first.
    static SessionFacts ReadDisplayFacts();

    // Completes `facts` with what needs the application object (the session bus, the
    // compositor's offers), chooses and builds; so the application object exists first.
    // Throws GrabletError when nothing can read the screen.
    explicit PlatformLoader(SessionFacts facts);
    ~PlatformLoader() override;
    PlatformLoader(const PlatformLoader&) = delete;
    PlatformLoader& operator=(const PlatformLoader&) = delete;

    [[nodiscard]] KeyState& key() { return *input_; }
    [[nodiscard]] ScreenSource& screen() { return *screen_; }
    [[nodiscard]] TrayIcon& trayIcon() { return *trayIcon_; }
    [[nodiscard]] const RouteChoice& route() const { return route_; }

    // Says `text` on standard error, and in a desktop notification where the session has
    // them (no window of ours may be in view).
    void tell(const char* text);

private:
    // sway's IPC socket: SWAYSOCK, I3SOCK, else the one sway made in XDG_RUNTIME_DIR (on a
    // desktop that is sway or does not say); empty when none.
    static std::string SwaySocketPath();
    void loadXKey();
    void loadPortalKey();
    void watchSwayBindings();
    void watchGnomePrint();
    void reportPrintBinding(bool bound, const QString& reason, bool noPortal);
    void reportSecondInstance();

    RouteChoice route_;
    std::unique_ptr<DesktopNotifier> notifier_;
    // Print: the input the capture switch reads, and the sources that tell it of presses.
    std::unique_ptr<XInputKeyState> xKey_;
    std::unique_ptr<WakeUp> wakeUp_;
    std::unique_ptr<PrintInput> input_;
    std::unique_ptr<PortalShortcutKeyState> portalKey_;
    std::unique_ptr<CaptureCommandService> commands_;
    std::unique_ptr<SwayBindingWatch> swayBindings_;
    std::unique_ptr<GnomePrintWatch> gnomePrint_;
    std::unique_ptr<OutputLayoutSource> outputs_;
    std::unique_ptr<ScreenSource> screen_;
    std::unique_ptr<TrayDock> dock_;
    std::unique_ptr<TrayIcon> trayIcon_;
};

}  // namespace grablet
