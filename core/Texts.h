#pragma once

#include <string>
#include <string_view>

#include "core/AppId.h"
#include "core/AppIdRegistration.h"
#include "core/FileProblem.h"
#include "core/PrintBindingHelp.h"

namespace grablet::texts {

// The program's own captions, UTF-8, shared by every shell. The English ones are those the
// platform's own dialogs would show.
inline constexpr char kTitle[] = "Grablet 1.0";
inline constexpr char kSettings[] = "Настройки";
inline constexpr char kFolderLabel[] = "Размещение скриншотов:";
inline constexpr char kSelect[] = "Выбрать";
inline constexpr char kStart[] = "Запустить";
inline constexpr char kStop[] = "Остановить";
inline constexpr char kAuthor[] = "Автор программы: QXR427";
inline constexpr char kExit[] = "Выйти";
// Shown beside "Выйти" only; no key binding goes with it.
inline constexpr char kExitShortcut[] = "Alt+F4";
inline constexpr char kSelectDirectory[] = "Select Directory";
inline constexpr char kListCaption[] = "Список скриншотов";
inline constexpr char kSaveImages[] = "Сохранить скриншоты";
inline constexpr char kOk[] = "&OK";
inline constexpr char kCancel[] = "Cancel";

// The desktop notifications of a Wayland session, where no window is there to say it.
inline constexpr char kNotificationTitle[] = "Grablet";
inline constexpr char kSecondInstance[] =
    "Another Grablet is running in this session: Print Screen and grablet --capture go to it "
    "until it ends.";
// `reason`: the desktop's own words for why (on GNOME: Print is taken in the keyboard
// settings), so the user knows what to change.
[[nodiscard]] inline std::string PrintNotBound(std::string_view reason) {
    return "Print Screen could not be bound on this desktop (" + std::string(reason) +
           "). Bind a key to: grablet --capture";
}

// Where no shortcuts portal binds Print, said once at start on standard error: the
// desktop's own way to bind it, and no fault. sway's `nop` binding starts no process per
// press, the fastest way in, but reaches only a running Grablet listening on sway's socket.
[[nodiscard]] constexpr const char* PrintBindingHelpText(PrintBindingHelp help) {
    switch (help) {
        case PrintBindingHelp::SwayNop:
            return "Print Screen comes through sway's key bindings: put bindsym Print nop "
                   "grablet --capture in the sway config (no process is started per press; "
                   "Print then does nothing while Grablet is not running). bindsym Print exec "
                   "grablet --capture works too";
        case PrintBindingHelp::SwayExec:
            return "Print Screen comes through sway's key bindings: put bindsym Print exec "
                   "grablet --capture in the sway config (Grablet found no sway IPC socket "
                   "to listen on, so a nop binding would not reach it)";
        case PrintBindingHelp::Labwc:
            return "Print Screen comes through labwc's key bindings: put <keybind key=\"Print\">"
                   "<action name=\"Execute\" command=\"grablet --capture\"/></keybind> in the "
                   "<keyboard> section of ~/.config/labwc/rc.xml, then run labwc --reconfigure";
        case PrintBindingHelp::Wayfire:
            return "Print Screen comes through Wayfire's key bindings: put binding_grablet = "
                   "KEY_SYSRQ and command_grablet = grablet --capture in the [command] section "
                   "of ~/.config/wayfire.ini";
        case PrintBindingHelp::AnyDesktop:
            break;
    }
    return "Print Screen comes through the desktop's own key bindings (it has no shortcuts "
           "portal): bind Print to: grablet --capture";
}

// Of several sway IPC sockets in XDG_RUNTIME_DIR with their sway running (SWAYSOCK and
// I3SOCK not set): the count, and the one listened on.
inline constexpr char kSwaySocketTaken[] =
    "grablet: %zu sway IPC sockets of yours have their sway running; listening to the "
    "newest, %s\n";

// Why the desktop portal does not know this program by its name, and the one step that
// fixes it; empty where nothing is wrong (a portal that predates names included). The
// permission and shortcut dialogs of GNOME 48+ and Plasma 6 store the user's answer under
// that name, and portals from 1.21 on bind no shortcut without one. `detail`: the portal's
// own words, where there are any.
[[nodiscard]] inline std::string AppIdUnknown(AppIdRegistration outcome, std::string_view detail) {
    const std::string install = std::string("install the desktop file ") + appid::kAppId +
                                ".desktop (the package puts it in /usr/share/applications; "
                                "a copy in ~/.local/share/applications serves too), then "
                                "start Grablet again";
    const std::string said = detail.empty() ? std::string() : " (" + std::string(detail) + ")";
    switch (outcome) {
        case AppIdRegistration::Registered:
        case AppIdRegistration::NotOffered:
            return {};
        case AppIdRegistration::NoDesktopFile:
            // The portal's words ("App info not found for …") add nothing to these.
            return "the desktop does not know Grablet by name: " + install;
        case AppIdRegistration::AlreadyNamed:
            return "the desktop took Grablet for a program without a name" + said + ": " + install;
        case AppIdRegistration::Refused:
            return "the desktop refused Grablet's name" + said + ": " + install;
    }
    return {};
}

// GNOME's screenshot tool keeps a plain Print: the one step that frees it (Grablet's
// shortcut then gets Print without a restart).
inline constexpr char kDesktopKeepsPrint[] =
    "GNOME's screenshot tool keeps Print Screen: free it in Settings → Keyboard → View "
    "and Customize Shortcuts → Screenshots → Take a screenshot interactively, or run "
    "gsettings set org.gnome.shell.keybindings show-screenshot-ui \"[]\"";

// The desktop refused a screenshot the program asked for by its name. GNOME (43 on) asks
// whether to allow it only while the asking program's window has the focus, refuses without
// asking otherwise, and keeps a Deny for good; its Settings hold the switch (GNOME 48-51: the
// Apps panel, the program's page, Permissions).
inline constexpr char kScreenshotRefused[] =
    "the desktop refused the screenshot. GNOME asks for screenshot permission only while "
    "Grablet's window has the focus: bring Grablet's window to the front and press Print. If "
    "you denied it before, GNOME does not ask again: switch on Settings → Apps → Grablet → "
    "Screenshots, then press Print";

// A press that took no screenshot, said on standard error and (where the desktop has
// notifications) in one: the desktop still holds the last press's read, once per read.
inline constexpr char kDesktopStillAnswering[] =
    "Print was not taken: the desktop has not yet answered the last one. If it asks whether "
    "to allow screenshots, answer its dialog (it may be behind a window); press Print again "
    "after that.";
// A press while the error message is open: the message is brought to the front.
inline constexpr char kErrorStillShown[] =
    "Print was not taken: the error message is still open; choose OK, then press Print "
    "again.";

// Why a screen copy of a Wayland compositor has no picture when the monitor it copied went
// away meanwhile; ScreenReadError puts "Unable to read the screen: " before it. The next
// press copies the monitor that is primary then.
inline constexpr char kOutputUnplugged[] =
    "the monitor was unplugged during the copy; press Print Screen again";

// Why a file could not be written, said after the fixed error texts: what went wrong and
// what the user can do about it. None and Other have no words of their own (Other is told in
// the system's words).
[[nodiscard]] constexpr const char* FileProblemText(FileProblem problem) {
    switch (problem) {
        case FileProblem::None:
        case FileProblem::Other:
            return "";
        case FileProblem::FolderMissing:
            return "the folder does not exist; choose it again";
        case FileProblem::NotAFolder:
            return "the folder is not a folder; choose another";
        case FileProblem::NoPermission:
            return "no permission to write in the folder; choose another";
        case FileProblem::ReadOnly:
            return "the folder's file system is read-only; choose another folder";
        case FileProblem::DiskFull:
            return "the disk is full; free some space";
        case FileProblem::FileTooLarge:
            return "the file would exceed the size this file system or a limit allows";
        case FileProblem::PathTooLong:
            return "the folder's path is too long; choose a shorter one";
        case FileProblem::NotSupported:
            return "the folder's file system cannot take new files this way; choose a folder "
                   "on another disk";
        case FileProblem::DeviceError:
            return "the disk or network share reported an error";
        case FileProblem::InUse:
            return "another program holds the file; close it or wait, then try again";
        case FileProblem::InvalidName:
            return "the folder's path or the file's name has characters the folder's file "
                   "system does not allow; choose another folder";
    }
    return "";
}

// A system error code for which the system has no words either.
[[nodiscard]] inline std::string UnnamedSystemError(unsigned long code) {
    return "system error " + std::to_string(code);
}

// The capture switch's caption: the action its next use performs.
[[nodiscard]] constexpr const char* SwitchCaption(bool on) { return on ? kStop : kStart; }

// The `grablet` command line, printed by the launcher (which loads no Qt). printf formats
// where a value goes in; every message is one line.
inline constexpr char kUsage[] =
    "Usage: grablet [--capture | --help | --version]\n"
    "Saves the primary display as a JPEG, named after the local date and time, each time\n"
    "Print Screen is pressed while capture is switched on.\n"
    "\n"
    "  (no option)  start Grablet: its window and tray icon\n"
    "  --capture    hand one Print Screen press to the Grablet running in this session,\n"
    "               for a desktop key binding where Grablet cannot bind Print itself\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Qt's standard options (-display, -platform, -style, -session and the others) are\n"
    "accepted and handed to Qt when Grablet starts.\n"
    "\n"
    "Exit status of --capture: 0 handed over, 1 no Grablet running in this session,\n"
    "3 no usable session bus, 4 Grablet did not answer in time. See grablet(1).\n";
inline constexpr char kVersion[] = "grablet %s\n";
inline constexpr char kUnknownArgument[] =
    "grablet: unknown option '%s'\nTry 'grablet --help' for more information.\n";
inline constexpr char kValueMissing[] =
    "grablet: option '%s' needs a value\nTry 'grablet --help' for more information.\n";
inline constexpr char kNoSessionBus[] =
    "grablet: no session bus to reach Grablet by (DBUS_SESSION_BUS_ADDRESS is not set)\n";
inline constexpr char kSessionBusWouldStart[] =
    "grablet: no session bus to reach Grablet by (DBUS_SESSION_BUS_ADDRESS names none, only "
    "how to start one)\n";
inline constexpr char kSessionBusUnusable[] = "grablet: cannot use the session bus: %s\n";
inline constexpr char kSessionBusSilent[] = "grablet: the session bus did not answer within %u s\n";
inline constexpr char kNoGrablet[] = "grablet: no running Grablet to take the capture\n";
inline constexpr char kGrabletSilent[] = "grablet: Grablet did not answer within %u s\n";
inline constexpr char kCaptureRefused[] = "grablet: the capture was refused: %s\n";

}  // namespace grablet::texts
