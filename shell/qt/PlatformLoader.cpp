#include "shell/qt/PlatformLoader.h"

#include <QDBusConnection>
#include <QImage>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/ChoosePrintBindingHelp.h"
#include "core/GrabletError.h"
#include "core/ListsDesktop.h"
#include "core/PrintNotBoundNotice.h"
#include "core/ScreenOffer.h"
#include "core/Texts.h"
#include "platform/dbus/CaptureCommandService.h"
#include "platform/dbus/DesktopNotifier.h"
#include "platform/gnome/GnomePrintWatch.h"
#include "platform/kwin/KWinScreenRoute.h"
#include "platform/portal/PortalScreenRoute.h"
#include "platform/portal/PortalShortcutKeyState.h"
#include "platform/posix/EventFdWakeUp.h"
#include "platform/sway/SwayBindingWatch.h"
#include "platform/sway/SwaySocketSearch.h"
#include "platform/wayland/ExtImageCopyRoute.h"
#include "platform/wayland/WaylandDisplayCheck.h"
#include "platform/wayland/WlrScreencopyRoute.h"
#include "platform/x11/DisplayCheck.h"
#include "platform/x11/TrayDock.h"
#include "platform/x11/XInputKeyState.h"
#include "platform/x11/XWaylandCheck.h"
#include "platform/x11/XcbScreenRoute.h"
#include "shell/qt/QtTrayIcon.h"
#include "shell/qt/XEmbedTrayIcon.h"

namespace grablet {

namespace {

bool NonEmpty(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

SessionFacts PlatformLoader::ReadDisplayFacts() {
    SessionFacts facts;
    // An empty WAYLAND_DISPLAY names no compositor: shells clear a variable that way.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    facts.waylandNamed = NonEmpty(wayland);
    facts.waylandDisplay = facts.waylandNamed && WaylandDisplayCheck(wayland);
    facts.xDisplay = DisplayCheck();
    facts.xDisplayIsXWayland = facts.xDisplay && XWaylandCheck();
    facts.kdeDesktop = ListsDesktop(std::getenv("XDG_CURRENT_DESKTOP"), "KDE");
    return facts;
}

PlatformLoader::PlatformLoader(SessionFacts facts) {
    facts.sessionBus = QDBusConnection::sessionBus().isConnected();
    // Each screen route's folder answers for itself; RouteChoice's table says which to ask,
    // and in which order.
    const std::map<ScreenRoute, ScreenOffer (*)(const SessionFacts&)> offers{
        {ScreenRoute::X11, &XcbScreenRoute::Offer},
        {ScreenRoute::ImageCopy, &ExtImageCopyRoute::Offer},
        {ScreenRoute::DirectCopy, &WlrScreencopyRoute::Offer},
        {ScreenRoute::KWin, &KWinScreenRoute::Offer},
        {ScreenRoute::Portal, &PortalScreenRoute::Offer},
    };
    ScreenOffer taken;
    route_ = ChooseRoute(facts, [&](ScreenRoute route) {
        ScreenOffer offer = offers.at(route)(facts);
        if (!offer.source) return offer.whyNot;
        taken = std::move(offer);
        return std::string();
    });
    std::fprintf(stderr, "%s\n", DescribeRoute(route_.screen));
    if (route_.screen == ScreenRoute::None) {
        throw GrabletError("cannot read the screen: " + route_.reason);
    }
    outputs_ = std::move(taken.outputs);
    screen_ = std::move(taken.source);

    if (route_.key == KeyRoute::X11) {
        loadXKey();
    } else {
        loadPortalKey();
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
    watchGnomePrint();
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

void PlatformLoader::watchGnomePrint() {
    if (!ListsDesktop(std::getenv("XDG_CURRENT_DESKTOP"), "GNOME")) return;
    gnomePrint_ = std::make_unique<GnomePrintWatch>(*portalKey_);
    if (!gnomePrint_->watching()) {
        gnomePrint_.reset();
        return;
    }
    connect(gnomePrint_.get(), &GnomePrintWatch::keptByDesktop, this,
            [this] { tell(texts::kDesktopKeepsPrint); });
}

std::string PlatformLoader::SwaySocketPath() {
    // sway's own tools read SWAYSOCK, then I3SOCK.
    for (const char* name : {"SWAYSOCK", "I3SOCK"}) {
        const char* path = std::getenv(name);
        if (NonEmpty(path)) return path;
    }
    // Started by an autostart entry or a user service, which need not pass either on: sway's
    // socket is in the runtime folder. Not on a desktop that names itself otherwise, where a
    // sway of the same user elsewhere (another seat) is none of this session's.
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((NonEmpty(desktop) && !ListsDesktop(desktop, "sway")) || !NonEmpty(runtime)) return {};
    const SwaySocketSearch search(runtime);
    if (search.qualified() > 1) {
        std::fprintf(stderr, texts::kSwaySocketTaken, search.qualified(), search.path().c_str());
    }
    return search.path();
}

void PlatformLoader::watchSwayBindings() {
    const std::string socketPath = SwaySocketPath();
    if (socketPath.empty()) return;
    swayBindings_ = std::make_unique<SwayBindingWatch>(socketPath);
    if (!swayBindings_->watching()) {
        std::fprintf(stderr, "grablet: not listening to sway's bindings (%s)\n",
                     swayBindings_->whyNot().c_str());
        swayBindings_.reset();
        return;
    }
    input_->addSource(*swayBindings_);
    connect(swayBindings_.get(), &SwayBindingWatch::captureBindingRan, this,
            [this](std::chrono::steady_clock::time_point heardAfter) {
                input_->bindingRan(std::chrono::steady_clock::now(), heardAfter);
            });
    connect(swayBindings_.get(), &SwayBindingWatch::stopped, this, [](const QString& why) {
        std::fprintf(stderr, "grablet: stopped listening to sway's bindings (%s)\n",
                     why.toLocal8Bit().constData());
    });
}

void PlatformLoader::reportPrintBinding(bool bound, const QString& reason, bool noPortal) {
    PrintSources sources;
    sources.first = input_->isOpen();
    sources.portalBound = bound;
    sources.compositorBindings = swayBindings_ != nullptr && swayBindings_->watching();
    sources.noShortcutsPortal = noPortal;
    if (!PrintNotBoundNotice(sources)) {
        // No fault: the desktop's own key bindings bring Print, said once on standard error
        // (a notification at every start would nag a user who has bound it long ago).
        if (sources.first && !bound) {
            std::fprintf(stderr, "grablet: %s\n",
                         texts::PrintBindingHelpText(ChoosePrintBindingHelp(
                             std::getenv("XDG_CURRENT_DESKTOP"), sources.compositorBindings)));
        }
        return;
    }
    std::fprintf(stderr, "grablet: Print Screen could not be bound (%s)\n",
                 reason.toLocal8Bit().constData());
    // The reason tells the user what to do (on GNOME: free Print in the keyboard settings).
    notifier_->notify(QString::fromUtf8(texts::kNotificationTitle),
                      QString::fromStdString(texts::PrintNotBound(reason.toStdString())));
}

void PlatformLoader::tell(const char* text) {
    std::fprintf(stderr, "grablet: %s\n", text);
    if (notifier_) {
        notifier_->notify(QString::fromUtf8(texts::kNotificationTitle), QString::fromUtf8(text));
    }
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
