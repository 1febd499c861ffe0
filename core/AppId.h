#pragma once

// Plain C++ without Qt: the `grablet` launcher, which must not load Qt, includes this too.

namespace grablet::appid {

// The program's name towards the desktop: its bus name, its Wayland app id, the name of its
// desktop file (which KWin and the portals match it by), and the app id it registers at the
// portal. Users' key bindings reach it by this name, so it never changes.
inline constexpr char kAppId[] = "io.github.grablet.Grablet";
// Where `grablet --capture` finds the running program's org.freedesktop.Application.
inline constexpr char kObjectPath[] = "/io/github/grablet/Grablet";
inline constexpr char kCaptureAction[] = "capture";

}  // namespace grablet::appid
