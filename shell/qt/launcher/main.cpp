// The `grablet` executable: `--capture` hands one Print press to the running program over
// the session bus; anything else starts the program from its module.
#include <cstdio>
#include <cstring>

#include "core/AppId.h"
#include "shell/qt/launcher/GuiModule.h"
#include "shell/qt/launcher/SessionBusConnection.h"

namespace {

// A program that is there answers at once; one that hangs must not hang the key binding.
constexpr int kCallTimeoutMs = 5000;

bool CaptureCommandGiven(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--capture") == 0) return true;
    }
    return false;
}

// `grablet --capture`: for desktops that let the user bind a key to a command but offer no
// global Print to a program.
int SendCapture() {
    grablet::SessionBusConnection bus;
    if (bus.ActivateAction(grablet::appid::kAppId, grablet::appid::kObjectPath,
                           grablet::appid::kCaptureAction, kCallTimeoutMs))
        return 0;
    std::fputs("grablet: no running Grablet to take the capture\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (CaptureCommandGiven(argc, argv)) return SendCapture();
    const grablet::GuiModule module;
    if (module.entry() == nullptr) {
        std::fprintf(stderr, "%s\n", module.whyNot());
        return 1;
    }
    return module.entry()(argc, argv);
}
