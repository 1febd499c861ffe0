#pragma once

#include <functional>
#include <span>
#include <string>

#include "core/SessionFacts.h"

namespace grablet {

// How the screen is read.
enum class ScreenRoute {
    X11,         // the X server's root, MIT-SHM
    ImageCopy,   // the compositor's own output copy, ext-image-copy-capture
    DirectCopy,  // the compositor's own screen copy, wlroots' protocol
    KWin,        // KWin's own screenshot interface on the session bus, the portal behind it
    Portal,      // the desktop's Screenshot portal
    None,        // nothing can read this session's screen
};

// Where Print comes from.
enum class KeyRoute {
    X11,     // XInput 2 raw key events
    Portal,  // the GlobalShortcuts portal and `grablet --capture`
};

// One row of the route table: a way to read the screen, the sessions in which it is worth
// asking, and the line the program writes to standard error when it takes it.
struct ScreenRouteRow {
    ScreenRoute route;
    bool (*worthAsking)(const SessionFacts& facts);
    const char* line;
};

// The screen routes, in the order they are preferred: the one table a new route is added
// to. The X server's copy only outside Wayland (an XWayland root reads black wherever native
// windows are); the compositor's own copy before any round trip over the bus, by the shared
// protocol where it has it, by wlroots' where that is all it has; KWin's
// interface only beside XWayland, whose RandR monitors name its screens' rectangles.
std::span<const ScreenRouteRow> ScreenRoutes();

struct RouteChoice {
    ScreenRoute screen = ScreenRoute::None;
    KeyRoute key = KeyRoute::X11;
    // The windows run on the X display (else as native Wayland windows).
    bool windowsOnX = false;
    // Why nothing can read the screen (ScreenRoute::None).
    std::string reason;
};

// Asks one route whether it serves this session (its folder's Offer): empty when it does,
// else why not.
using AskRoute = std::function<std::string(ScreenRoute route)>;

// The one decision of start-up: asks the routes worth asking in the session SessionChoice
// finds, in the table's order, until one serves.
RouteChoice ChooseRoute(const SessionFacts& facts, const AskRoute& ask);

// The line the program writes to standard error about the route it took.
const char* DescribeRoute(ScreenRoute route);

}  // namespace grablet
