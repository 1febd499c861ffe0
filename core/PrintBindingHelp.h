#pragma once

namespace grablet {

// Which desktop's own way to bind Print the user is told of, where no shortcuts portal binds
// it (texts::PrintBindingHelpText).
enum class PrintBindingHelp {
    // sway, with its binding events heard: `bindsym Print nop grablet --capture`.
    SwayNop,
    // sway without them (no IPC socket found): only `exec` reaches the program.
    SwayExec,
    Labwc,
    Wayfire,
    // Any other desktop: bind Print to `grablet --capture`, its own way.
    AnyDesktop,
};

}  // namespace grablet
