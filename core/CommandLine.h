#pragma once

#include <string_view>

#include "core/QtOptions.h"

namespace grablet {

// What the `grablet` executable is asked to do. Decided before anything is loaded, so that
// asking for help, the version or a capture never starts Qt.
enum class LauncherCommand { Run, Capture, Help, Version, Misuse };

struct CommandLine {
    LauncherCommand command = LauncherCommand::Run;
    // With Misuse: the argument we do not know, or the option whose value is missing, for
    // the one-line error.
    const char* offending = nullptr;
    bool valueMissing = false;
    // The X display Qt is told to open (-display), if any: our own X connections have to
    // open the same one.
    const char* display = nullptr;
};

// The exit code of a command line we do not understand (the common convention).
inline constexpr int kMisuseExitCode = 2;

// Qt's own options are known too: the whole argv goes on to Qt, which takes them out. Any
// argument we do not know, or one of Qt's without its value, wins, so that a typo never
// starts the program or sends a press; then --help, then --version, then --capture.
[[nodiscard]] constexpr CommandLine ParseCommandLine(int argc, const char* const* argv) {
    bool help = false;
    bool version = false;
    bool capture = false;
    const char* display = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--capture") {
            capture = true;
        } else if (const int length = QtOptionLength(argument); length == 0) {
            return {.command = LauncherCommand::Misuse, .offending = argv[i]};
        } else if (length == 2) {
            if (i + 1 == argc) {
                return {
                    .command = LauncherCommand::Misuse, .offending = argv[i], .valueMissing = true};
            }
            ++i;
            if (argument == "-display" || argument == "--display") display = argv[i];
        }
    }
    if (help) return {LauncherCommand::Help};
    if (version) return {LauncherCommand::Version};
    if (capture) return {LauncherCommand::Capture};
    return {.display = display};
}

}  // namespace grablet
