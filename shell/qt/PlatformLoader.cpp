#include "shell/qt/PlatformLoader.h"

#include <QDBusConnection>
#include <QImage>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/FallbackScreenSource.h"
#include "core/GrabletError.h"
#include "core/SessionChoice.h"
#include "core/Texts.h"
#include "platform/dbus/CaptureCommandService.h"
#include "platform/dbus/DesktopNotifier.h"
#include "platform/kwin/KWinScreenSource.h"
#include "platform/portal/PortalScreenSource.h"
#include "platform/portal/PortalShortcutKeyState.h"
#include "platform/posix/EventFdWakeUp.h"
#include "platform/qt/QtOutputLayoutSource.h"
#include "platform/sway/SwayBindingWatch.h"
#include "platform/wayland/WlrScreencopySource.h"
#include "platform/x11/DisplayCheck.h"
#include "platform/x11/RandrOutputLayout.h"
#include "platform/x11/TrayDock.h"
#include "platform/x11/XInputKeyState.h"
#include "platform/x11/XWaylandCheck.h"
#include "platform/x11/XcbScreenSource.h"
#include "shell/qt/QtTrayIcon.h"
#include "shell/qt/XEmbedTrayIcon.h"

namespace grablet {

namespace {

// The desktop's screenshot answers in well under a second; the first one on GNOME waits for
// the user to allow screenshots in a dialog of the desktop's own.
constexpr std::chrono::seconds kPortalTimeout{10};
// The compositor copies at its next frame, a few milliseconds away. It also draws our own
// windows: one that does not answer for this long has frozen them already.
constexpr std::chrono::milliseconds kCompositorAnswerTime{1000};
// KWin renders the picture before it answers, in software where there is no GPU (0.2 to
// 0.7 s seen); it is awaited on a helper thread, so a generous bound freezes nothing.
constexpr std::chrono::seconds kKWinTimeout{5};

bool NonEmpty(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

SessionFacts PlatformLoader::ReadDisplayFacts() {
    SessionFacts facts;
    facts.waylandSession = SessionChoice(std::getenv("WAYLAND_DISPLAY"),
                                         std::getenv("XDG_SESSION_TYPE")) == Session::Wayland;
    facts.waylandDisplay = NonEmpty(std::getenv("WAYLAND_DISPLAY"));
    facts.xDisplay = DisplayCheck();
    facts.xDisplayIsXWayland = facts.xDisplay && XWaylandCheck();
    return facts;
}

PlatformLoader::PlatformLoader(QApplication& app, SessionFacts facts) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    facts.sessionBus = bus.isConnected();
    // The compositor's own copy is offered when its source can be made: made once, the
    // connection it opened is the one it keeps.
    std::unique_ptr<WlrScreencopySource> directCopy;
    if (facts.waylandDisplay) {
        try {
            directCopy =
                std::make_unique<WlrScreencopySource>(std::string(), kCompositorAnswerTime);
        } catch (const GrabletError&) {
            // No screen copies on this compositor (KWin, GNOME), or no compositor answering.
        }
    }
    facts.directCopyOffered = directCopy != nullptr;
    facts.kwinScreenshotOffered = !facts.directCopyOffered && facts.xDisplayIsXWayland &&
                                  facts.sessionBus && KWinScreenSource::Offered(bus);
    route_ = ChooseRoute(facts);
    std::fprintf(stderr, "%s\n", DescribeRoute(route_.screen));
    if (route_.screen == ScreenRoute::None) {
        throw GrabletError(std::string("cannot read the screen: ") + route_.reason);
    }

    if (route_.key == KeyRoute::X11) {
        loadXKey();
    } else {
        loadPortalKey();
    }

    switch (route_.screen) {
        case ScreenRoute::X11:
            screen_ = std::make_unique<XcbScreenSource>();
            break;
        case ScreenRoute::DirectCopy:
            screen_ = std::move(directCopy);
            break;
        case ScreenRoute::KWin:
            outputs_ = std::make_unique<RandrOutputLayout>();
            // KWin serves only an installed program (its desktop file names it); a build-tree
            // binary is refused and goes on through the portal.
            screen_ = std::make_unique<FallbackScreenSource>(
                std::make_unique<KWinScreenSource>(*outputs_, kKWinTimeout),
                std::make_unique<PortalScreenSource>(*outputs_, kPortalTimeout),
                [](const std::string& reason) {
                    std::fprintf(stderr, "grablet: %s; using the desktop's screenshot portal\n",
                                 reason.c_str());
                });
            break;
        case ScreenRoute::Portal:
            if (route_.windowsOnX) {
                outputs_ = std::make_unique<RandrOutputLayout>();
            } else {
                outputs_ = std::make_unique<QtOutputLayoutSource>(app);
            }
            screen_ = std::make_unique<PortalScreenSource>(*outputs_, kPortalTimeout);
            break;
        case ScreenRoute::None:
            break;
    }

    if (route_.key == KeyRoute::X11) {
        dock_ = std::make_unique<TrayDock>();
        trayIcon_ = std::make_unique<XEmbedTrayIcon>(*dock_, QImage(QStringLiteral(":/TRAYICON")));
    } else {
        // A Wayland desktop's tray is a StatusNotifierItem host, also for XWayland windows.
        trayIcon_ = std::make_unique<QtTrayIcon>(QImage(QStringLiteral(":/TRAYICON")));
    }
}

PlatformLoader::~PlatformLoader() = default;

void PlatformLoader::loadXKey() {
    // The X server's own descriptor wakes the reader: its key events make it readable.
    xKey_ = std::make_unique<XInputKeyState>();
    input_ = std::make_unique<PrintInput>(*xKey_);
    input_->addSource(*xKey_);
}

void PlatformLoader::loadPortalKey() {
    // The display server shows this program no other program's keys: the desktop's
    // shortcuts portal does, and `grablet --capture` stands in for Print where none binds it.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    wakeUp_ = std::make_unique<EventFdWakeUp>();
    input_ = std::make_unique<PrintInput>(*wakeUp_);
    notifier_ = std::make_unique<DesktopNotifier>(bus);
    portalKey_ = std::make_unique<PortalShortcutKeyState>(
        *input_, bus, QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")));
    connect(portalKey_.get(), &PortalShortcutKeyState::printBinding, this,
            &PlatformLoader::reportPrintBinding);
    commands_ = std::make_unique<CaptureCommandService>(
        bus, [this] { input_->commandCame(std::chrono::steady_clock::now()); });
    watchSwayBindings();
    // The first program of the session keeps Print and `grablet --capture`; a second one
    // waits for the name, and takes both over when the first ends.
    const bool second = commands_->onBus() && !commands_->registered();
    input_->setOpen(!second);
    if (second) {
        reportSecondInstance();
    } else {
        portalKey_->bindPrint();
    }
    connect(commands_.get(), &CaptureCommandService::nameTaken, this, [this] {
        portalKey_->bindPrint();
        input_->setOpen(true);
        std::fputs("grablet: the other Grablet has ended; Print Screen now comes here\n", stderr);
    });
}

void PlatformLoader::watchSwayBindings() {
    const char* socketPath = std::getenv("SWAYSOCK");
    if (!NonEmpty(socketPath)) return;
    swayBindings_ = std::make_unique<SwayBindingWatch>(socketPath);
    if (!swayBindings_->watching()) {
        std::fprintf(stderr, "grablet: not listening to sway's bindings (%s)\n",
                     swayBindings_->whyNot().c_str());
        swayBindings_.reset();
        return;
    }
    input_->addSource(*swayBindings_);
    connect(swayBindings_.get(), &SwayBindingWatch::captureBindingRan, this,
            [this] { input_->bindingRan(std::chrono::steady_clock::now()); });
    connect(swayBindings_.get(), &SwayBindingWatch::stopped, this, [](const QString& why) {
        std::fprintf(stderr, "grablet: stopped listening to sway's bindings (%s)\n",
                     why.toLocal8Bit().constData());
    });
}

void PlatformLoader::reportPrintBinding(bool bound, const QString& reason) {
    if (bound || !input_->isOpen()) return;
    std::fprintf(stderr, "grablet: Print Screen could not be bound (%s)\n",
                 reason.toLocal8Bit().constData());
    // The reason tells the user what to do (on GNOME: free Print in the keyboard settings).
    notifier_->notify(QString::fromUtf8(texts::kNotificationTitle),
                      QString::fromStdString(texts::PrintNotBound(reason.toStdString())));
}

void PlatformLoader::reportSecondInstance() {
    std::fputs(
        "grablet: another Grablet runs in this session; Print Screen and grablet "
        "--capture go to it until it ends\n",
        stderr);
    notifier_->notify(QString::fromUtf8(texts::kNotificationTitle),
                      QString::fromUtf8(texts::kSecondInstance));
}

}  // namespace grablet
