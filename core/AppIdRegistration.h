#pragma once

namespace grablet {

// What the desktop portal said when a connection gave it the program's app id
// (org.freedesktop.host.portal.Registry.Register, portals from 1.19.3 on).
enum class AppIdRegistration {
    Registered,
    // The portal had already tied the connection to an id: ours where we spoke first and Qt
    // asked again from the desktop file name, or none where something spoke before us. Only
    // a later call that needs the id tells which.
    AlreadyNamed,
    // The portal looks the id up among the installed desktop files and found none.
    NoDesktopFile,
    // The portal predates names (Debian 12's 1.16) or there is none: nothing to do.
    NotOffered,
    // The portal said no for another reason; later calls run without an id.
    Refused,
};

}  // namespace grablet
