#!/usr/bin/env python3
"""Print held on KDE (KWin 5.27, headless) reaches the program through the GlobalShortcuts
portal: about one file a second while the key is down. The key goes in through KWin's fake
input protocol (tests/wayland/kwin_fake_key.c), so it passes through the compositor's own
shortcut handling as a keyboard's would.

Usage: kwin_shortcuts.py PROGRAM FAKE_KEY_TOOL   (as root; see scripts/test-kwin-shortcuts.sh)

Not part of CI: the KDE packages are about 700 MB. Runs, like sway_e2e.py, as user 65534 in
private namespaces; every process started here is stopped by its PID."""
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, HERE)
import sway_e2e  # noqa: E402
from sway_e2e import (HOME, LOGS, RUNTIME, SHOTS, SwaySession, jpegs, listening,  # noqa: E402
                      print_logs)
from harness import Failure, check, wait_for  # noqa: E402

KEY_PRINT = 99  # KEY_SYSRQ, the Print key's Linux code
QT_KEY_PRINT = 0x01000009  # how kglobalaccel names the binding
HOLD_MS = 3500
KWIN_SOCKET = "wayland-kde"
PORTAL_KDE = "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"


class KwinSession(SwaySession):
    """KWin on a virtual output with XWayland, the portal with its KDE backend, PipeWire, on
    a bus of their own. KWin itself serves kglobalaccel, which the KDE backend binds the
    portal's shortcuts in."""

    def start_session(self):
        for path in (HOME, LOGS, SHOTS):
            os.makedirs(path, exist_ok=True)
        os.makedirs(RUNTIME, mode=0o700, exist_ok=True)
        os.chmod(RUNTIME, 0o700)
        # Portal dialogs, even the ones never shown, want a Pictures folder.
        os.makedirs(os.path.join(HOME, "Pictures"), exist_ok=True)
        services = os.path.join(RUNTIME, "services")
        os.makedirs(services, exist_ok=True)
        shutil.copy("/usr/share/dbus-1/services/org.freedesktop.impl.portal.PermissionStore"
                    ".service", services)
        bus_config = os.path.join(RUNTIME, "bus.conf")
        self.write(bus_config, sway_e2e.BUS_CONFIG.format(runtime=RUNTIME, services=services))
        self.base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                     "HOME": HOME, "XDG_RUNTIME_DIR": RUNTIME,
                     "XDG_CONFIG_HOME": os.path.join(HOME, ".config"),
                     "XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true",
                     "XDG_SESSION_TYPE": "wayland",
                     "DBUS_SESSION_BUS_ADDRESS": "unix:path=%s/bus" % RUNTIME}
        self.start("dbus", ["dbus-daemon", "--nofork", "--config-file=" + bus_config])
        wait_for(lambda: listening(RUNTIME + "/bus"), "the session bus")

        # The installed binary carries a file capability outside this machine's bounding
        # set; a plain copy runs.
        kwin = "/tmp/kwin/kwin_wayland"
        os.makedirs(os.path.dirname(kwin), exist_ok=True)
        shutil.copy("/usr/bin/kwin_wayland", kwin)
        self.kwin = self.start("kwin", [kwin, "--virtual", "--width", "1280", "--height", "720",
                                        "--socket", KWIN_SOCKET, "--no-lockscreen",
                                        "--xwayland"],
                               {"KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"})
        wait_for(lambda: listening(os.path.join(RUNTIME, KWIN_SOCKET)), "KWin", timeout=30)
        self.base["WAYLAND_DISPLAY"] = KWIN_SOCKET
        xsock = wait_for(lambda: sorted(os.listdir("/tmp/.X11-unix")), "XWayland's socket",
                         timeout=30)
        self.display = ":" + xsock[0][1:]
        self.base["DISPLAY"] = self.display
        wait_for(lambda: self.has_owner("org.kde.kglobalaccel"), "kglobalaccel in KWin",
                 timeout=30)

        self.start("pipewire", ["pipewire"])
        wait_for(lambda: listening(RUNTIME + "/pipewire-0"), "PipeWire")
        self.start("wireplumber", ["wireplumber"])
        # Through XWayland: Qt 5 has no Wayland platform plugin here.
        self.start("portal-kde", [PORTAL_KDE], {"QT_QPA_PLATFORM": "xcb"})
        wait_for(lambda: self.has_owner("org.freedesktop.impl.portal.desktop.kde"),
                 "the KDE portal backend", timeout=30)
        portals = os.path.join(RUNTIME, "portals")
        os.makedirs(portals, exist_ok=True)
        shutil.copy("/usr/share/xdg-desktop-portal/portals/kde.portal", portals)
        self.portal = self.start("portal", ["/usr/libexec/xdg-desktop-portal"],
                                 {"XDG_DESKTOP_PORTAL_DIR": portals})
        wait_for(lambda: self.has_owner(sway_e2e.PORTAL), "the portal", timeout=20)

    def top_windows(self):
        """Visible named client windows: (id, name, width, height, x, y). KWin frames X
        windows, so they are not the root's children as the X11 harness expects."""
        found = []
        ids = self.x("xdotool", "search", "--onlyvisible", "--name", ".", check_rc=False)
        for wid in ids.split():
            info = self.x("xwininfo", "-id", wid, check_rc=False)
            name = re.search(r'^xwininfo: Window id: \S+ "(.*)"$', info, re.M)
            get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
            if name:
                found.append((wid, name.group(1), get("Width"), get("Height"),
                              get("Absolute upper-left X"), get("Absolute upper-left Y")))
        return found

    def hold(self, tool, key, milliseconds):
        self.tool(tool, str(key), str(milliseconds))


def case_print_held(program, tool):
    with KwinSession(program) as s:
        s.launch()
        s.choose_folder(SHOTS)
        s.click_runp()
        wait_for(lambda: str(QT_KEY_PRINT) in s.tool(
            "gdbus", "call", "--session", "--dest", "org.kde.kglobalaccel", "--object-path",
            "/component/grablet", "--method", "org.kde.kglobalaccel.Component.allShortcutInfos",
            check_rc=False).stdout, "Print bound for the program in kglobalaccel")
        s.hold(tool, KEY_PRINT, HOLD_MS)
        time.sleep(1.2)  # the last capture and its pause
        count = len(jpegs())
        expected = HOLD_MS // 1000 + 1
        check(expected - 1 <= count <= expected,
              "holding Print %d ms gave %d files (%r)" % (HOLD_MS, count, jpegs()))
        print("holding Print %d ms gave %d files" % (HOLD_MS, count))


def inside(program, tool):
    os.chdir("/tmp")
    try:
        case_print_held(program, tool)
    except Failure as failure:
        traceback.print_exc()
        print("FAILED print_held: %s" % failure)
        print_logs()
        return 1
    print("passed print_held")
    return 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], sys.argv[3]))
    if len(sys.argv) != 3:
        print("usage: kwin_shortcuts.py PROGRAM FAKE_KEY_TOOL", file=sys.stderr)
        sys.exit(2)
    if os.geteuid() != 0:
        sys.exit("kwin_shortcuts.py: runs as root (it drops to user %d)" % sway_e2e.UID)
    argv, env = sway_e2e.in_namespaces(__file__, "--inside", os.path.abspath(sys.argv[1]),
                                       os.path.abspath(sys.argv[2]))
    try:
        result = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=180,
                                stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        sys.exit("FAILED print_held: timed out")
    print((result.stdout + result.stderr).rstrip())
    sys.exit(result.returncode)


if __name__ == "__main__":
    main()
