#include "core/RouteChoice.h"

#include "core/SessionChoice.h"

namespace grablet {

namespace {

bool Wayland(const SessionFacts& f) { return SessionChoice(f) == Session::Wayland; }

// In the order the routes are asked.
const ScreenRouteRow kRoutes[] = {
    {ScreenRoute::X11, [](const SessionFacts& f) { return !Wayland(f) && f.xDisplay; },
     "grablet: screen copy from the X server"},
    {ScreenRoute::ImageCopy, [](const SessionFacts& f) { return Wayland(f) && f.waylandDisplay; },
     "grablet: screen copy from the compositor (ext-image-copy-capture)"},
    {ScreenRoute::DirectCopy, [](const SessionFacts& f) { return Wayland(f) && f.waylandDisplay; },
     "grablet: screen copy from the compositor (wlr-screencopy)"},
    {ScreenRoute::KWin,
     [](const SessionFacts& f) {
         return Wayland(f) && f.kdeDesktop && f.sessionBus &&
                (f.waylandDisplay || f.xDisplayIsXWayland);
     },
     "grablet: screen copy from KWin (org.kde.KWin.ScreenShot2)"},
    {ScreenRoute::Portal,
     [](const SessionFacts& f) {
         return Wayland(f) && (f.xDisplay || f.waylandDisplay) && f.sessionBus;
     },
     "grablet: screen copy through the desktop's screenshot portal"},
};

// Why no route is worth asking in this session.
const char* NoRoute(const SessionFacts& facts) {
    if (SessionChoice(facts) == Session::None) {
        return "no Wayland compositor answers and no X display opens";
    }
    return facts.xDisplayIsXWayland && !facts.waylandDisplay
               ? "the X display is XWayland, whose screen can only be read through the "
                 "desktop's portal, and there is no session bus"
               : "no session bus to reach the desktop's screenshot portal";
}

}  // namespace

std::span<const ScreenRouteRow> ScreenRoutes() { return kRoutes; }

RouteChoice ChooseRoute(const SessionFacts& facts, const AskRoute& ask) {
    RouteChoice choice;
    const bool wayland = Wayland(facts);
    choice.key = wayland ? KeyRoute::Portal : KeyRoute::X11;
    // On Wayland the windows stay on XWayland where there is one: the same windows as on X11.
    choice.windowsOnX = facts.xDisplay;
    for (const ScreenRouteRow& row : kRoutes) {
        if (!row.worthAsking(facts)) continue;
        std::string whyNot = ask(row.route);
        if (whyNot.empty()) {
            choice.screen = row.route;
            choice.reason.clear();
            return choice;
        }
        choice.reason = std::move(whyNot);
    }
    if (choice.reason.empty()) choice.reason = NoRoute(facts);
    return choice;
}

const char* DescribeRoute(ScreenRoute route) {
    for (const ScreenRouteRow& row : kRoutes) {
        if (row.route == route) return row.line;
    }
    return "grablet: no way to read the screen";
}

}  // namespace grablet
