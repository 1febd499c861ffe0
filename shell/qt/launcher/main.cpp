// The `grablet` executable: answers --help and --version, hands one Print press to the
// running program over the session bus for --capture, and otherwise starts the program from
// its module, handing it the whole command line (Qt's own options included). Only the last
// loads Qt.
#include <cstdio>

#include "core/AppId.h"
#include "core/CaptureCommandExit.h"
#include "core/CommandLine.h"
#include "core/Texts.h"
#include "shell/qt/launcher/ExchangeDeadline.h"
#include "shell/qt/launcher/GuiModule.h"
#include "shell/qt/launcher/SessionBusAddress.h"
#include "shell/qt/launcher/SessionBusConnection.h"

namespace {

namespace exits = grablet::capture_command;
namespace texts = grablet::texts;

// `grablet --capture`: for desktops that let the user bind a key to a command but offer no
// global Print to a program.
int SendCapture() {
    char busSilent[128];
    char grabletSilent[128];
    std::snprintf(busSilent, sizeof busSilent, texts::kSessionBusSilent, exits::kBoundSeconds);
    std::snprintf(grabletSilent, sizeof grabletSilent, texts::kGrabletSilent, exits::kBoundSeconds);
    grablet::ExchangeDeadline deadline(exits::kBoundSeconds, {busSilent, exits::kNoSessionBus},
                                       {grabletSilent, exits::kNoAnswer});

    const grablet::SessionBusAddress address;
    if (address.get() == nullptr) {
        std::fputs(
            address.givenStartsProcess() ? texts::kSessionBusWouldStart : texts::kNoSessionBus,
            stderr);
        return exits::kNoSessionBus;
    }
    grablet::SessionBusConnection bus(address.get());
    if (!bus.connected()) {
        std::fprintf(stderr, texts::kSessionBusUnusable, bus.whyNot());
        return exits::kNoSessionBus;
    }
    deadline.busReached();
    switch (bus.ActivateAction(grablet::appid::kAppId, grablet::appid::kObjectPath,
                               grablet::appid::kCaptureAction,
                               static_cast<int>(exits::kBoundSeconds * 1000))) {
        case grablet::SessionBusConnection::Answer::Taken:
            return exits::kHandedOver;
        case grablet::SessionBusConnection::Answer::NoOwner:
            std::fputs(texts::kNoGrablet, stderr);
            return exits::kNoGrablet;
        case grablet::SessionBusConnection::Answer::Silent:
            std::fputs(grabletSilent, stderr);
            return exits::kNoAnswer;
        case grablet::SessionBusConnection::Answer::Refused:
            break;
    }
    std::fprintf(stderr, texts::kCaptureRefused, bus.whyNot());
    return exits::kNoGrablet;
}

int StartProgram(int argc, char** argv) {
    const grablet::GuiModule module;
    if (module.entry() == nullptr) {
        std::fprintf(stderr, "%s\n", module.whyNot());
        return 1;
    }
    return module.entry()(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    const grablet::CommandLine line = grablet::ParseCommandLine(argc, argv);
    switch (line.command) {
        case grablet::LauncherCommand::Help:
            std::fputs(texts::kUsage, stdout);
            return 0;
        case grablet::LauncherCommand::Version:
            std::printf(texts::kVersion, GRABLET_VERSION);
            return 0;
        case grablet::LauncherCommand::Misuse:
            std::fprintf(stderr, line.valueMissing ? texts::kValueMissing : texts::kUnknownArgument,
                         line.offending);
            return grablet::kMisuseExitCode;
        case grablet::LauncherCommand::Capture:
            return SendCapture();
        case grablet::LauncherCommand::Run:
            break;
    }
    return StartProgram(argc, argv);
}
