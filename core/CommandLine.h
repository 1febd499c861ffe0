#pragma once

#include <string_view>

namespace grablet {

// What the `grablet` executable is asked to do. Decided before anything is loaded, so that
// asking for help, the version or a capture never starts Qt.
enum class LauncherCommand { Run, Capture, Help, Version, Misuse };

struct CommandLine {
    LauncherCommand command = LauncherCommand::Run;
    // With Misuse: the argument we do not know, for the one-line error.
    const char* offending = nullptr;
};

// The exit code of a command line we do not understand (the common convention).
inline constexpr int kMisuseExitCode = 2;

// Any argument we do not know wins, so that a typo never starts the program or sends a
// press; then --help, then --version, then --capture.
[[nodiscard]] constexpr CommandLine ParseCommandLine(int argc, const char* const* argv) {
    bool help = false;
    bool version = false;
    bool capture = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--capture") {
            capture = true;
        } else {
            return {LauncherCommand::Misuse, argv[i]};
        }
    }
    if (help) return {LauncherCommand::Help};
    if (version) return {LauncherCommand::Version};
    if (capture) return {LauncherCommand::Capture};
    return {};
}

}  // namespace grablet
