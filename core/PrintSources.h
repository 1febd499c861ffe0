#pragma once

namespace grablet {

// Which of the program's ways to hear Print serve it, as the loader knows them.
struct PrintSources {
    // This program is the session's first: Print is for it (a second one hands it over).
    bool first = true;
    // The desktop's shortcuts portal bound a key to the program's shortcut.
    bool portalBound = false;
    // The compositor says whenever its own key binding runs `grablet --capture` (sway's
    // binding events): the user binds Print there, the way that compositor is configured.
    bool compositorBindings = false;
    // The desktop has no shortcuts portal at all (labwc, Wayfire, sway): binding Print is the
    // user's to do in the desktop's own settings, no fault.
    bool noShortcutsPortal = false;
};

}  // namespace grablet
