#!/usr/bin/env python3
"""The installed program in a headless Plasma 6 session: KWin on a virtual output with
XWayland, the portal with its KDE backend, PipeWire, on a bus of their own. The program is
the one `cmake --install` put under a prefix, its desktop file (which names it for KWin's
screenshot interface) beside it.

Usage: plasma_e2e.py PROGRAM [CASE ...]   (as root; all cases when none are named)

KWIN_COMPOSE in the caller's environment goes on to KWin (O2: OpenGL on Mesa's software
renderer, Q: its QPainter compositor).

Seen on KWin 6.7.4 here (no GPU): the virtual backend composites with QPainter, and
KWIN_COMPOSE=O2 falls back to it ("Configured compositor not supported by Platform"); a
caller that the desktop file allows gets org.kde.KWin.ScreenShot2.Error.Cancelled on every
capture (one it does not allow, NoAuthorized). Runs, like sway_e2e.py, as user 65534 in private
namespaces; every process started here is stopped by its PID."""
import os
import re
import shutil
import subprocess
import sys
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, HERE)
import sway_e2e  # noqa: E402
from kwin_shortcuts import KWIN_SOCKET, KwinSession  # noqa: E402
from sway_e2e import HOME, LOGS, RUNTIME, SHOTS, decode_jpeg, jpegs, listening  # noqa: E402
from harness import Failure, check, wait_for  # noqa: E402

PRIMARY = (1280, 720)
CASE_TIMEOUT = 240
KWIN_ROUTE = re.compile(r"KWin")
PORTAL_ROUTE_LINE = "grablet: screen copy through the desktop's screenshot portal"
PORTAL_KDE = next((p for p in ("/usr/libexec/xdg-desktop-portal-kde",
                               "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde")
                   if os.path.exists(p)), "/usr/libexec/xdg-desktop-portal-kde")


class PlasmaSession(KwinSession):
    """KWin 6 with XWayland, kglobalaccel in KWin, the KDE portal backend (Qt 6, native
    Wayland)."""

    def start_session(self):
        for path in (HOME, LOGS, SHOTS, os.path.join(HOME, "Pictures")):
            os.makedirs(path, exist_ok=True)
        os.makedirs(RUNTIME, mode=0o700, exist_ok=True)
        os.chmod(RUNTIME, 0o700)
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
                     "KDE_SESSION_VERSION": "6", "XDG_SESSION_TYPE": "wayland",
                     "DBUS_SESSION_BUS_ADDRESS": "unix:path=%s/bus" % RUNTIME}
        self.start("dbus", ["dbus-daemon", "--nofork", "--config-file=" + bus_config])
        wait_for(lambda: listening(RUNTIME + "/bus"), "the session bus")
        # The installed binary carries a file capability outside this machine's bounding
        # set; a plain copy runs.
        kwin = "/tmp/kwin/kwin_wayland"
        os.makedirs(os.path.dirname(kwin), exist_ok=True)
        shutil.copy("/usr/bin/kwin_wayland", kwin)
        extra = {"KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"}
        if os.environ.get("KWIN_COMPOSE"):
            extra["KWIN_COMPOSE"] = os.environ["KWIN_COMPOSE"]
        self.kwin = self.start("kwin", [kwin, "--virtual", "--width", str(PRIMARY[0]),
                                        "--height", str(PRIMARY[1]), "--socket", KWIN_SOCKET,
                                        "--no-lockscreen", "--xwayland"], extra)
        wait_for(lambda: listening(os.path.join(RUNTIME, KWIN_SOCKET)), "KWin", timeout=60)
        self.base["WAYLAND_DISPLAY"] = KWIN_SOCKET
        xsock = wait_for(lambda: sorted(os.listdir("/tmp/.X11-unix")), "XWayland's socket",
                         timeout=60)
        self.display = ":" + xsock[0][1:]
        self.base["DISPLAY"] = self.display
        wait_for(lambda: self.has_owner("org.kde.kglobalaccel"), "kglobalaccel in KWin",
                 timeout=60)
        self.tool("dbus-update-activation-environment", "WAYLAND_DISPLAY", "DISPLAY",
                  "XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "XDG_SESSION_TYPE")
        self.start("pipewire", ["pipewire"])
        wait_for(lambda: listening(RUNTIME + "/pipewire-0"), "PipeWire")
        self.start("wireplumber", ["wireplumber"])
        self.start("portal-kde", [PORTAL_KDE])
        wait_for(lambda: self.has_owner("org.freedesktop.impl.portal.desktop.kde"),
                 "the KDE portal backend", timeout=60)
        self.portal = self.start("portal", ["/usr/libexec/xdg-desktop-portal"])
        wait_for(lambda: self.has_owner(sway_e2e.PORTAL), "the portal", timeout=30)
        # KWin finds the desktop file that names a program through KService's cache, which
        # kded keeps up to date in a real session; here it is built once, after the install.
        self.tool("kbuildsycoca6", check_rc=False)

    def launch(self, env=None, wait=True, portal_route=False):
        # Qt's own folder chooser, which the harness types a path into; the KDE theme's
        # would be another dialog.
        extra = {"QT_QPA_PLATFORMTHEME": "generic"}
        extra.update(env or {})
        return super().launch(extra, wait, portal_route)


def pictures():
    folder = os.path.join(HOME, "Pictures")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def case_kwin_route(program):
    """The installed program (its desktop file allows ScreenShot2 for its Exec=) takes the
    KWin route and `--capture` gives a file of the output's size, with nothing left in
    ~/Pictures (where the portal's KDE backend saves a PNG per call)."""
    with PlasmaSession(program) as s:
        s.launch()
        s.choose_folder(SHOTS)
        s.click_runp()
        s.tool(program, "--capture")
        files = wait_for(lambda: jpegs(), "the screenshot", timeout=30)
        w, h, _ = decode_jpeg(os.path.join(SHOTS, files[0]))
        print(s.stderr().strip())
        check((w, h) == PRIMARY, "picture %dx%d, the output is %dx%d" % (w, h, *PRIMARY))
        check(KWIN_ROUTE.search(s.stderr()) and PORTAL_ROUTE_LINE not in s.stderr(),
              "not the KWin route: " + s.stderr())
        check(pictures() == [], "left in ~/Pictures: %r" % pictures())


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


def inside(program, name):
    os.chdir("/tmp")
    try:
        CASES[name](program)
    except Failure as failure:
        traceback.print_exc()
        print("FAILED %s: %s" % (name, failure))
        sway_e2e.print_logs()
        return 1
    return 0


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], sys.argv[3]))
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[5], file=sys.stderr)
        sys.exit(2)
    if os.geteuid() != 0:
        sys.exit("plasma_e2e.py: runs as root (it drops to user %d)" % sway_e2e.UID)
    program = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        sys.exit("unknown cases: %s (known: %s)" % (" ".join(unknown), " ".join(CASES)))
    passed = 0
    for name in names:
        argv, env = sway_e2e.in_namespaces(__file__, "--inside", program, name)
        if os.environ.get("KWIN_COMPOSE"):
            env["KWIN_COMPOSE"] = os.environ["KWIN_COMPOSE"]
        try:
            result = subprocess.run(argv, env=env, capture_output=True, text=True,
                                    timeout=CASE_TIMEOUT, stdin=subprocess.DEVNULL)
            ok, output = result.returncode == 0, result.stdout + result.stderr
        except subprocess.TimeoutExpired as expired:
            out = expired.stdout or b""
            ok, output = False, (out.decode() if isinstance(out, bytes) else out) + "\ntimed out"
        print(output.rstrip())
        print(("passed %s" if ok else "FAILED %s") % name, flush=True)
        passed += ok
    print("%d of %d cases passed" % (passed, len(names)))
    sys.exit(0 if passed == len(names) else 1)


if __name__ == "__main__":
    main()
