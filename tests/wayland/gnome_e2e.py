#!/usr/bin/env python3
"""The installed program in a headless GNOME session: GNOME Shell on a virtual monitor
(software rendering), the portal with its GNOME backend, PipeWire, a session and a system bus
of their own. Keys and the pointer go in through mutter's RemoteDesktop interface, so they
pass through the shell's own key handling as a keyboard's would (XTEST never leaves
XWayland).

Usage: gnome_e2e.py PROGRAM [CASE ...]   (as root; all cases when none are named)
PROGRAM is the installed `grablet` (its desktop file under <prefix>/share/applications):
the portals know the program by the app id that file gives.

Runs, like sway_e2e.py, as user 65534 in private namespaces; every process started here is
stopped by its PID and whatever escapes dies with the PID namespace. GRABLET_GNOME_PICTURES
names a folder (writable by that user) to keep the shell's pictures of the screen in: the
dialogs a case saw.

What GNOME 51 does here (xdg-desktop-portal 1.22.1 with its GNOME backend 51):
- Screenshot: the first call of an app id opens the shell's "Allow Apps to Take
  Screenshots?" (focus on Deny; Tab, Return allows); the answer is kept in the permission
  store under that id ("" for every unregistered program). A registered app id is asked
  only while that app's window has the focus (the shell matches a Wayland window by its app
  id, an XWayland one by the _GTK_APPLICATION_ID Qt sets from the desktop file name), as
  "Allow Grablet to Take Screenshots?": otherwise the call answers 2 at once, with no
  dialog and nothing stored. Deny is stored too: every later call answers 2 within 10 ms,
  never asking again. Unanswered, the dialog stays and no Response came within 40 s. Each
  call saves a PNG in the pictures folder.
- GlobalShortcuts: BindShortcuts opens Settings' "Add Keyboard Shortcuts" (focus on the
  shortcut's row, where Return starts editing the key; Shift+Tab reaches Add). Add answers
  with the trigger "Press Print" even while the shell's screenshot UI holds Print; then Print
  opens that UI and no Activated comes. After the user frees Print (show-screenshot-ui),
  the session bound before still gets nothing, a second BindShortcuts on it answers 2, and a
  new session (on the same connection too) is bound at once, without a dialog, and gets
  Activated. dconf's Writer says `Notify` on the session bus when the key changes.
  While Print is held, Activated comes again every ~30 ms from 0.5 s on; Deactivated comes
  at key up, but not for a press whose key goes up after the screenshot dialog has opened
  (the program's Screenshot call follows Activated within 10 ms, the dialog takes the
  keyboard before a tap is over).
- X clients started here cannot open XWayland's display; the program's windows (Qt 6.11)
  are Wayland's, so focus is moved with Alt+Tab and seen by another program's window."""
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
from sway_e2e import (HOME, LOGS, PRIMARY, RUNTIME, SHOTS, SwaySession,  # noqa: E402
                      decode_jpeg, jpegs, listening, png_top_rows, print_logs, stays)
from harness import Failure, check, wait_for  # noqa: E402

CASE_TIMEOUT = 300  # the shell in software rendering on a shared machine starts slowly
APP_ID = "io.github.grablet.Grablet"
PORTAL = sway_e2e.PORTAL
SHELL = "org.gnome.Shell"
# The shell's own screenshot interface serves only two well-known names (the settings
# daemon's media keys and the GNOME portal backend); the harness takes the first, which no
# process of this session owns, to see the screen as it is (dialogs included).
SHOT_NAME = "org.gnome.SettingsDaemon.MediaKeys"
SCREENSHOT_UI = ("org.gnome.shell.keybindings", "show-screenshot-ui")
XK = {"Print": 0xff61, "Return": 0xff0d, "Escape": 0xff1b, "Tab": 0xff09,
      "Control_L": 0xffe3, "Shift_L": 0xffe1, "Alt_L": 0xffe9, "space": 0x20,
      "Left": 0xff51, "Right": 0xff53, "BackSpace": 0xff08}
SHORTCUTS_PROVIDER = "org.gnome.Settings.GlobalShortcutsProvider"
ROUTE_LINE = "grablet: screen copy through the desktop's screenshot portal"
# Another program's window, of GTK, that prints whether it has the focus.
OTHER_WINDOW = """
import gi
gi.require_version("Gtk", "4.0")
from gi.repository import Gtk
def said(window, _):
    print("active" if window.is_active() else "inactive", flush=True)
def activate(app):
    window = Gtk.ApplicationWindow(application=app, title="another window",
                                   default_width=500, default_height=300)
    window.connect("notify::is-active", said)
    window.present()
    said(window, None)
app = Gtk.Application(application_id="org.example.Other")
app.connect("activate", activate)
app.run([])
"""


class GnomeSession(SwaySession):
    """gnome-shell --headless on one virtual monitor, with the portal and its GNOME backend.
    The program's windows are XWayland's where the shell starts it (as on a desktop)."""

    def start_session(self):
        for path in (HOME, LOGS, SHOTS, os.path.join(HOME, "Pictures")):
            os.makedirs(path, exist_ok=True)
        os.makedirs(RUNTIME, mode=0o700, exist_ok=True)
        os.chmod(RUNTIME, 0o700)
        # The backend saves each screenshot in the pictures folder of user-dirs.dirs.
        self.write(os.path.join(HOME, ".config", "user-dirs.dirs"),
                   'XDG_PICTURES_DIR="$HOME/Pictures"\n')
        # Every service the bus may start, but the portal itself (a case that stops it must
        # not have the bus start it again), another desktop's backend, and systemd (there is
        # none in the session).
        services = os.path.join(RUNTIME, "services")
        os.makedirs(services, exist_ok=True)
        for name in os.listdir("/usr/share/dbus-1/services"):
            if name not in (PORTAL + ".service", "org.freedesktop.systemd1.service",
                            "org.freedesktop.impl.portal.desktop.wlr.service"):
                shutil.copy(os.path.join("/usr/share/dbus-1/services", name), services)
        bus_config = os.path.join(RUNTIME, "bus.conf")
        self.write(bus_config, sway_e2e.BUS_CONFIG.format(runtime=RUNTIME, services=services))
        self.base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                     "HOME": HOME, "XDG_RUNTIME_DIR": RUNTIME,
                     "XDG_CONFIG_HOME": os.path.join(HOME, ".config"),
                     "XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_TYPE": "wayland",
                     "XDG_SESSION_DESKTOP": "gnome",
                     "DBUS_SESSION_BUS_ADDRESS": "unix:path=%s/bus" % RUNTIME,
                     "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=%s/system_bus" % RUNTIME,
                     # No GPU here: Mesa's software renderer.
                     "LIBGL_ALWAYS_SOFTWARE": "1"}
        os.environ.update(DBUS_SESSION_BUS_ADDRESS=self.base["DBUS_SESSION_BUS_ADDRESS"])
        # The shell wants a system bus; one of its own does.
        self.start("system-bus", ["dbus-daemon", "--nofork", "--config-file="
                                  "/usr/share/dbus-1/session.conf",
                                  "--address=" + self.base["DBUS_SYSTEM_BUS_ADDRESS"]])
        self.start("dbus", ["dbus-daemon", "--nofork", "--config-file=" + bus_config])
        wait_for(lambda: listening(RUNTIME + "/bus"), "the session bus")
        # The portal's answers, as the bus carries them: a dialog's answer is seen there.
        self.answers = self.start("answers", [
            "dbus-monitor", "--session",
            "type='signal',interface='org.freedesktop.portal.Request',member='Response'"])
        wait_for(lambda: listening(RUNTIME + "/system_bus"), "the system bus")
        self.start("pipewire", ["pipewire"])
        wait_for(lambda: listening(RUNTIME + "/pipewire-0"), "PipeWire")
        self.start("wireplumber", ["wireplumber"])
        self.shell = self.start("gnome-shell", [
            "gnome-shell", "--headless", "--wayland", "--virtual-monitor",
            "%dx%d" % PRIMARY])
        wait_for(lambda: self.has_owner(SHELL) and self.has_owner("org.gnome.Mutter.RemoteDesktop"),
                 "GNOME Shell", timeout=120)
        wayland = wait_for(lambda: sorted(n for n in os.listdir(RUNTIME)
                                          if n.startswith("wayland-") and "." not in n),
                           "the shell's Wayland socket", timeout=60)
        self.base["WAYLAND_DISPLAY"] = wayland[0]
        # The shell starts XWayland when a client first connects; its display and the key
        # to it are there already, and a session's programs get both, as on a desktop.
        xsock = sorted(os.listdir("/tmp/.X11-unix"))
        xauth = [n for n in os.listdir(RUNTIME) if n.startswith(".mutter-Xwaylandauth.")]
        names = ["WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE"]
        if xsock and xauth:
            self.base["DISPLAY"] = self.display = ":" + xsock[0][1:]
            self.base["XAUTHORITY"] = os.path.join(RUNTIME, xauth[0])
            names += ["DISPLAY", "XAUTHORITY"]
        # D-Bus activated backends get the session's display from the bus.
        self.tool("dbus-update-activation-environment", *names)
        self.input = RemoteInput()
        # Held for the session: the shell notices a new owner of a name it allows a moment
        # later.
        self.input.bus.request_name(SHOT_NAME)
        wait_for(self.shell_allows_pictures, "the shell to allow %s pictures" % SHOT_NAME)
        # The GNOME backend by the desktop's own portals.conf (GNOME's), as a session has it.
        self.portal = self.start("portal", ["/usr/libexec/xdg-desktop-portal"])
        wait_for(lambda: self.has_owner(PORTAL), "the portal", timeout=60)

    def __exit__(self, *exc):
        if getattr(self, "input", None) is not None:
            self.input.close()
        return super().__exit__(*exc)

    # --- the desktop ---------------------------------------------------------------------
    def gsettings(self, *args):
        return self.tool("gsettings", *args).stdout.strip()

    def picture_file(self, path):
        """The shell's own picture of the screen, dialogs included, as a PNG at `path`."""
        shot = self.input.bus.get_object(SHELL, "/org/gnome/Shell/Screenshot")
        ok, used = shot.Screenshot(False, False, path, timeout=60,
                                   dbus_interface="org.gnome.Shell.Screenshot")
        check(ok, "the shell took no picture")
        return str(used)

    def shell_allows_pictures(self):
        import dbus
        try:
            self.picture_file(os.path.join(RUNTIME, "probe.png"))
        except dbus.exceptions.DBusException as error:
            if "AccessDenied" in str(error):
                return False
            raise
        os.unlink(os.path.join(RUNTIME, "probe.png"))
        return True

    def leave_overview(self):
        """The shell starts in its overview; Escape leaves it once it has settled."""
        time.sleep(3)
        self.input.tap("Escape")
        time.sleep(2)

    def keep_picture(self, name):
        """Keeps the screen as it is now in GRABLET_GNOME_PICTURES (when named)."""
        folder = os.environ.get("GRABLET_GNOME_PICTURES")
        if folder:
            return self.picture_file(os.path.join(folder, "%s-%s.png" % (CASE, name)))
        return None

    def picture(self, output=None):
        path = self.picture_file(os.path.join(RUNTIME, "screen.png"))
        try:
            return png_top_rows(path, PRIMARY[1])
        finally:
            os.unlink(path)

    def dimmed(self, below=30):
        """True while the shell dims the desktop (the wallpaper's blue near the top left,
        (37, 74, 95), goes dark): around one of its modal dialogs (9, 17, 22) by default;
        the overview shows (34, 34, 38) there, the screenshot UI (18, 37, 47)."""
        path = self.picture_file(os.path.join(RUNTIME, "dim.png"))
        try:
            w, _, rgb = png_top_rows(path, 101)
        finally:
            os.unlink(path)
        pixel = rgb[3 * (100 * w + 100):3 * (100 * w + 100) + 3]
        return max(pixel) < below

    def answers_seen(self):
        with open(self.logs["answers"]) as log:
            return log.read()

    def shortcuts_answered(self):
        """The portal's answer to BindShortcuts (the Response that carries "shortcuts") as
        dbus-monitor printed it, or None before it comes."""
        for block in re.split(r"(?m)^(?=signal )", self.answers_seen()):
            if "member=Response" in block and '"shortcuts"' in block:
                return block
        return None

    def press_print(self):
        self.input.tap("Print")

    def allow_screenshots(self, allowed=True, app_id=APP_ID):
        """The answer a person gives the screenshot permission dialog, for an app id (the
        empty one is every unregistered program's), stored ahead of the first call."""
        self.tool("gdbus", "call", "--session", "-d",
                  "org.freedesktop.impl.portal.PermissionStore", "-o",
                  "/org/freedesktop/impl/portal/PermissionStore", "-m",
                  "org.freedesktop.impl.portal.PermissionStore.SetPermission", "screenshot",
                  "true", "screenshot", app_id, "['%s']" % ("yes" if allowed else "no"))

    def watch_portal(self):
        """Records, with the bus's times, every Screenshot call to the portal and the
        GlobalShortcuts signals (Activated, its repeats while a key is held, Deactivated)."""
        self.start("calls", [
            "dbus-monitor", "--session",
            "type='method_call',interface='org.freedesktop.portal.Screenshot',"
            "member='Screenshot'",
            "type='signal',interface='org.freedesktop.portal.GlobalShortcuts'"])
        wait_for(lambda: os.path.getsize(self.logs["calls"]) > 0, "dbus-monitor")

    def bus_times(self, member):
        """The bus's times (seconds since the epoch) of the recorded `member` messages."""
        with open(self.logs["calls"], errors="replace") as log:
            return [float(t) for t in re.findall(
                r"(?m)^(?:method call|signal) time=(\d+\.\d+) .*member=%s$" % member,
                log.read())]

    def bus_story(self):
        """The recorded calls and signals in order, in seconds from the first."""
        seen = sorted((t, m) for m in ("Screenshot", "Activated", "Deactivated")
                      for t in self.bus_times(m))
        return " ".join("%s@%.2f" % (m, t - seen[0][0]) for t, m in seen)

    # --- another program's window --------------------------------------------------------
    def other_window(self):
        """A GTK window of another program (its own app id), mapped; it says on its output
        each time it gains or loses the focus."""
        self.start("other", [sys.executable, "-c", OTHER_WINDOW])
        wait_for(lambda: self.other_active() is not None, "the other window", timeout=30)
        time.sleep(1)  # drawn

    def other_active(self):
        """Whether the other window has the focus (None before it has said)."""
        with open(self.logs["other"], errors="replace") as log:
            said = re.findall(r"(?m)^(active|inactive)$", log.read())
        return said[-1] == "active" if said else None

    def switch_window(self, other_in_front):
        """Alt+Tab, as often as it takes, until the other window has the focus or (when
        `other_in_front` is false) has lost it to the program's."""
        for _ in range(3):
            if self.other_active() == other_in_front:
                break
            self.input.tap("Alt_L", "Tab")
            time.sleep(1.5)
        check(self.other_active() == other_in_front,
              "the other window is %s" % ("behind" if other_in_front else "in front"))

    def answer_error(self, name):
        """The error message has the program's focus when the program has the desktop's
        (a modal message is the window the desktop focuses): OK is its default button."""
        self.switch_window(False)
        self.keep_picture(name)
        self.input.tap("Return")
        time.sleep(1)
        self.keep_picture(name + "-ok")

    # --- the program ---------------------------------------------------------------------
    def launch(self, env=None, wait=True):
        self.stderr_path = os.path.join(LOGS, "program.log")
        self.stderr_file = open(self.stderr_path, "w")
        self.app = subprocess.Popen([self.program], env=self.env(env),
                                    stdout=subprocess.DEVNULL, stderr=self.stderr_file,
                                    stdin=subprocess.DEVNULL)
        self.logs["program"] = self.stderr_path
        return self.app


class RemoteInput:
    """A keyboard and pointer of mutter's RemoteDesktop: what they do passes the shell's key
    bindings and focus as a real device's would."""

    def __init__(self):
        import dbus
        self.bus = dbus.SessionBus()
        desktop = self.bus.get_object("org.gnome.Mutter.RemoteDesktop",
                                      "/org/gnome/Mutter/RemoteDesktop")
        path = dbus.Interface(desktop, "org.gnome.Mutter.RemoteDesktop").CreateSession()
        self.session = dbus.Interface(self.bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                                      "org.gnome.Mutter.RemoteDesktop.Session")
        self.session.Start()

    def key(self, name, down):
        import dbus
        keysym = XK[name] if name in XK else ord(name)
        self.session.NotifyKeyboardKeysym(dbus.UInt32(keysym), dbus.Boolean(down))

    def tap(self, *names, hold=0.05):
        """A chord: every key down in order, then up in reverse."""
        for name in names:
            self.key(name, True)
        time.sleep(hold)
        for name in reversed(names):
            self.key(name, False)
        time.sleep(0.05)

    def type(self, text):
        for ch in text:
            self.tap(ch, hold=0.01)

    def close(self):
        try:
            self.session.Stop()
        except Exception:  # the shell may be gone already
            pass


# --- cases ---------------------------------------------------------------------------
def case_rig(program):
    """The session itself: the shell draws its virtual monitor, and Print typed through
    RemoteDesktop reaches the shell's own key bindings (its screenshot UI holds Print)."""
    with GnomeSession(program) as s:
        w, h, _ = s.picture()
        check((w, h) == PRIMARY, "the shell's picture is %dx%d" % (w, h))
        s.keep_picture("rig")
        check(s.gsettings("get", *SCREENSHOT_UI) == "['Print']",
              "the screenshot UI's keys: " + s.gsettings("get", *SCREENSHOT_UI))
        s.leave_overview()
        check(not s.dimmed(60), "the desktop is dimmed before Print")
        s.press_print()
        wait_for(lambda: s.dimmed(60), "the shell's screenshot UI on Print", timeout=20,
                 interval=0.5)
        s.keep_picture("rig-print")
        s.input.tap("Escape")
        wait_for(lambda: not s.dimmed(60), "the screenshot UI to close", timeout=20,
                 interval=0.5)


def armed(s):
    """The program running with its folder chosen and capture on, by keyboard only: the
    shortcut it binds as it starts added in Settings' dialog, then the main window has the
    focus (folder field, then Выбрать, then Запустить)."""
    s.leave_overview()
    s.launch()
    wait_for(lambda: ROUTE_LINE in s.stderr(), "the route line", timeout=30)
    # The program binds its shortcut as it starts: Settings' dialog takes the focus until
    # the user answers it, then the main window has it back.
    accept_shortcut_dialog(s)
    time.sleep(2)  # the window mapped and focused
    s.input.tap("Tab")
    s.input.tap("space")
    time.sleep(3)  # the folder chooser up, its path field focused
    s.input.type(SHOTS)
    s.input.tap("Return")
    time.sleep(2)
    s.input.tap("Tab")
    s.input.tap("space")
    time.sleep(1)
    s.keep_picture("armed")


def png_rgb(path):
    w, h, rgb = png_top_rows(path, 1 << 20)
    return w, h, rgb


def same_picture(jpeg_path, truth):
    """Share of the file's pixels within 24 of the shell's own picture in every channel
    (the clock in the top bar may have moved on)."""
    w, h, rgb = decode_jpeg(jpeg_path)
    check((w, h) == truth[:2], "picture %dx%d, the shell's %dx%d" % (w, h, *truth[:2]))
    other = truth[2]
    step = 7
    near = total = 0
    for i in range(0, w * h, step):
        total += 1
        if max(abs(rgb[3 * i + k] - other[3 * i + k]) for k in range(3)) <= 24:
            near += 1
    return near / total


def case_capture(program):
    """`grablet --capture` with the screenshot permission given: one JPEG of the screen as
    the shell shows it, the primary monitor's size, and the PNG the portal backend saved
    for it gone."""
    with GnomeSession(program) as s:
        s.allow_screenshots(app_id="")
        s.allow_screenshots()
        armed(s)
        pictures = os.path.join(HOME, "Pictures")
        by_hand = s.tool(program, "--capture", check_rc=False)
        check(by_hand.returncode == 0, "--capture exit %d: %s" % (by_hand.returncode,
                                                                 by_hand.stderr))
        files = wait_for(lambda: jpegs(), "the screenshot", timeout=20)
        check(stays(lambda: len(jpegs()) == 1, 1.5), "one call gave %r" % jpegs())
        truth = png_rgb(s.picture_file(os.path.join(RUNTIME, "truth.png")))
        share = same_picture(os.path.join(SHOTS, files[0]), truth)
        check(share > 0.98, "only %.1f%% of the file matches the screen" % (100 * share))
        print("%s: %.1f%% of its pixels as on the screen" % (files[0], 100 * share))
        # The backend saves a PNG there for every call.
        check(not os.listdir(pictures), "left behind %r" % os.listdir(pictures))


def case_permission_names_grablet(program):
    """The first capture asks the user; Allow (Tab, Return: the dialog's focus starts on
    Deny) gives the file, and the answer is stored under the program's app id, not under
    the empty id every unregistered program shares."""
    with GnomeSession(program) as s:
        armed(s)
        s.tool(program, "--capture")
        wait_for(s.dimmed, "the permission dialog", timeout=30, interval=0.5)
        s.keep_picture("permission-dialog")
        s.input.tap("Tab")
        s.input.tap("Return")
        wait_for(lambda: jpegs(), "the screenshot after Allow", timeout=20)
        stored = stored_screenshot_answers(s)
        check("'%s': ['yes']" % APP_ID in stored, "the answer is stored as " + stored.strip())


def stored_screenshot_answers(s):
    """The permission store's screenshot table, as gdbus prints it."""
    return s.tool("gdbus", "call", "--session", "-d",
                  "org.freedesktop.impl.portal.PermissionStore", "-o",
                  "/org/freedesktop/impl/portal/PermissionStore", "-m",
                  "org.freedesktop.impl.portal.PermissionStore.Lookup", "screenshot",
                  "screenshot").stdout


def accept_shortcut_dialog(s):
    """Settings' "Add Keyboard Shortcuts" dialog comes up with the focus on its one row:
    Shift+Tab reaches Add. The keys go nowhere else: no dialog (the program says it could
    not bind) is a failure, and so is a dialog the portal never answers for."""
    wait_for(lambda: s.has_owner(SHORTCUTS_PROVIDER) or "could not be bound" in s.stderr(),
             "the shortcut dialog's provider", timeout=60)
    check("could not be bound" not in s.stderr(), "not bound: " + s.stderr())
    time.sleep(5)  # the dialog drawn and focused
    s.keep_picture("shortcut-dialog")
    s.input.tap("Shift_L", "Tab")
    s.input.tap("space")
    answer = wait_for(s.shortcuts_answered, "the portal's answer to the shortcut dialog",
                      timeout=20, interval=0.5)
    check("uint32 0" in answer, "the shortcut dialog answered " + answer)
    time.sleep(1)
    s.keep_picture("shortcut-added")


def case_print_bound(program):
    """Print freed from GNOME's screenshot UI before the program starts: the program binds
    it through the GlobalShortcuts portal (the user adds it in Settings' dialog), and Print
    gives one file."""
    with GnomeSession(program) as s:
        s.gsettings("set", *SCREENSHOT_UI, "[]")
        s.allow_screenshots(app_id="")
        s.allow_screenshots()
        armed(s)
        s.keep_picture("print-bound")
        s.press_print()
        wait_for(lambda: jpegs(), "the screenshot of Print", timeout=20)
        check("keeps Print Screen" not in s.stderr(), "told of a hold on a free Print: "
              + s.stderr())


def case_print_freed(program):
    """GNOME's screenshot UI holds Print as the program binds it: Print opens GNOME's UI
    and no file comes. Once the user frees Print, the running program gets it."""
    with GnomeSession(program) as s:
        s.allow_screenshots(app_id="")
        s.allow_screenshots()
        armed(s)
        wait_for(lambda: "keeps Print Screen" in s.stderr(), "the notice that GNOME keeps Print",
                 timeout=10)
        s.press_print()
        time.sleep(2)
        s.keep_picture("print-held-by-gnome")
        s.input.tap("Escape")
        check(stays(lambda: not jpegs(), 1.0), "a file while GNOME holds Print")
        s.gsettings("set", *SCREENSHOT_UI, "[]")
        time.sleep(3)
        s.press_print()
        wait_for(lambda: jpegs(), "the screenshot of Print once freed", timeout=20)
        s.keep_picture("print-freed")
        said = s.stderr().count("keeps Print Screen")
        check(said == 1, "the hold on Print told %d times: %s" % (said, s.stderr()))
        check('gsettings set %s %s "[]"' % SCREENSHOT_UI in s.stderr(),
              "no step to free Print: " + s.stderr())
        print(s.stderr().rstrip())


REFUSED = "the desktop refused the screenshot"
AFTER_DENY = "switch on Settings → Apps → Grablet → Screenshots, then press Print"


def case_silent_press(program):
    """No answer stored, another window in front: the shell refuses each Print at once,
    without asking. Every press calls the portal and says why it failed, the press after
    the error message's OK too (a failure whose key was already up, a `grablet --capture`
    one, must not swallow it).
    After a Deny (asked with the program's window in front), Print names the switch in
    Settings that gives the permission back."""
    with GnomeSession(program) as s:
        s.gsettings("set", *SCREENSHOT_UI, "[]")
        s.watch_portal()
        armed(s)
        s.other_window()
        s.keep_picture("other-window")

        def press(expect_dialog=False, act=s.press_print):
            calls, said = len(s.bus_times("Screenshot")), s.stderr().count(REFUSED)
            act()
            try:
                wait_for(lambda: len(s.bus_times("Screenshot")) > calls, "", timeout=10)
            except Failure:
                raise Failure("no portal call for the press; on the bus: " + s.bus_story())
            if expect_dialog:
                wait_for(s.dimmed, "the permission dialog", timeout=30, interval=0.5)
                s.keep_picture("permission-dialog")
                s.input.tap("Return")  # its focus starts on Deny
            wait_for(lambda: s.stderr().count(REFUSED) > said, "the refusal's words",
                     timeout=20)
            check(len(s.bus_times("Screenshot")) == calls + 1,
                  "calls: %d after %d" % (len(s.bus_times("Screenshot")), calls))

        # A tap outlasts the shell's refusal; a handed-over press is up before it.
        for round_, act in (("first", s.press_print),
                            ("handed-over", lambda: s.tool(program, "--capture")),
                            ("after-ok", s.press_print)):
            s.switch_window(True)
            press(act=act)
            check(not s.dimmed(), "asked with another window in front")
            s.answer_error("refused-" + round_)
        s.switch_window(False)
        press(expect_dialog=True)
        s.answer_error("denied")
        stored = stored_screenshot_answers(s)
        check("'%s': ['no']" % APP_ID in stored, "the Deny is stored as " + stored.strip())
        s.switch_window(False)
        press()
        check(not s.dimmed(), "asked again after a Deny")
        s.answer_error("after-deny")
        said = s.stderr().count(REFUSED)
        check(said == 5 and s.stderr().count(AFTER_DENY) == 5,
              "the refusal said %d times: %s" % (said, s.stderr()))
        check(not jpegs(), "files: %r" % jpegs())
        print([line for line in s.stderr().splitlines() if REFUSED in line][-1])


def case_print_asks(program):
    """The first Print with no answer stored and the program's window in front: the shell
    asks, Allow gives one file, and one only (the dialog takes the keyboard as it opens,
    before the key is up); the next Print gives one more."""
    with GnomeSession(program) as s:
        s.gsettings("set", *SCREENSHOT_UI, "[]")
        s.watch_portal()
        armed(s)
        s.press_print()
        wait_for(s.dimmed, "the permission dialog", timeout=30, interval=0.5)
        s.keep_picture("permission-dialog")
        s.input.tap("Tab")
        s.input.tap("Return")
        wait_for(lambda: jpegs(), "the screenshot after Allow", timeout=20)
        if not stays(lambda: len(jpegs()) == 1, 3.0):
            time.sleep(5)  # how long the press outlives the dialog
            raise Failure("files after one Print: %r; on the bus: %s" % (jpegs(),
                                                                         s.bus_story()))
        s.press_print()
        try:
            wait_for(lambda: len(jpegs()) == 2, "", timeout=10)
        except Failure:
            raise Failure("files after the second Print: %r; on the bus: %s" % (
                jpegs(), s.bus_story()))
        check(stays(lambda: len(jpegs()) == 2, 2.0),
              "files after two Prints: %r; on the bus: %s" % (jpegs(), s.bus_story()))


def case_held_print(program, holds=20):
    """Print held, again and again: GNOME says Activated at once, repeats it every ~30 ms
    from 0.5 s on, and Deactivated at key up. A held key reads the screen at once and again
    each time the pause of a second after a file is over: the key goes up just after the
    fourth read has begun (3.6 s to 4.2 s into the hold here, each read 0.2 s and more), a
    second before a fifth could. Each hold is 4 files, and no portal call comes after the
    key is up (a repeat must not outlive the release)."""
    with GnomeSession(program) as s:
        s.gsettings("set", *SCREENSHOT_UI, "[]")
        s.allow_screenshots(app_id="")
        s.allow_screenshots()
        s.watch_portal()
        armed(s)
        rows = []
        for n in range(holds):
            before = len(jpegs())
            down = time.time()

            def calls():
                return [t - down for t in s.bus_times("Screenshot") if t >= down]
            s.input.key("Print", True)
            try:
                wait_for(lambda: len(calls()) >= 4, "", timeout=10)
            finally:
                time.sleep(0.3)
                s.input.key("Print", False)
            up = time.time() - down
            time.sleep(1.5)  # a read the release outlived would begin within a second
            repeats = len([t for t in s.bus_times("Activated") if 0 <= t - down <= up])
            files = len(jpegs()) - before
            rows.append("hold %2d: %.2f s, %d files, calls at %s s, %d Activated" % (
                n + 1, up, files, " ".join("%.2f" % t for t in calls()), repeats))
            check(files == 4 and len(calls()) == 4 and calls()[-1] < up, "\n".join(rows))
            time.sleep(0.3)
        print("\n".join(rows))


def case_latency(program, rounds=9):
    """Not a check: `grablet --capture` → file against the portal's own answer to a
    script (the desktop's floor), interleaved, printed as p50 in ms."""
    with GnomeSession(program) as s:
        s.allow_screenshots(app_id="")
        s.allow_screenshots()
        armed(s)
        ours, floor = [], []
        for _ in range(rounds):
            count = len(jpegs())
            start = time.monotonic()
            s.tool(program, "--capture")
            wait_for(lambda: len(jpegs()) > count, "the file", timeout=20, interval=0.002)
            ours.append(1000 * (time.monotonic() - start))
            time.sleep(1.2)  # the program's pause after a file
            floor.append(1000 * portal_screenshot(s.input.bus))
            time.sleep(0.3)
        print("--capture -> file p50 %.0f ms (%s); portal call p50 %.0f ms (%s)" % (
            sorted(ours)[len(ours) // 2], " ".join("%.0f" % v for v in ours),
            sorted(floor)[len(floor) // 2], " ".join("%.0f" % v for v in floor)))


def portal_screenshot(bus):
    """Seconds from the portal's Screenshot call to its Response with the picture's URI."""
    import dbus
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib
    DBusGMainLoop(set_as_default=True)
    own = dbus.SessionBus(private=True)
    token = "floor%d" % int(time.monotonic() * 1000)
    path = "/org/freedesktop/portal/desktop/request/%s/%s" % (
        own.get_unique_name()[1:].replace(".", "_"), token)
    loop = GLib.MainLoop()
    answer = {}

    def response(code, results):
        answer["code"], answer["uri"] = int(code), str(results.get("uri", ""))
        answer["at"] = time.monotonic()
        loop.quit()

    own.add_signal_receiver(response, "Response", "org.freedesktop.portal.Request", path=path)
    start = time.monotonic()
    own.get_object(PORTAL, "/org/freedesktop/portal/desktop").Screenshot(
        "", dbus.Dictionary({"handle_token": token, "interactive": False}, signature="sv"),
        dbus_interface="org.freedesktop.portal.Screenshot")
    GLib.timeout_add(20000, loop.quit)
    loop.run()
    own.close()
    check(answer.get("code") == 0, "the portal answered %r" % answer)
    if answer["uri"].startswith("file://"):
        os.unlink(answer["uri"][7:])
    return answer["at"] - start


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


CASE = ""  # the case this process runs, to name its pictures


def inside(program, name):
    global CASE
    CASE = name
    os.chdir("/tmp")
    try:
        CASES[name](program)
    except Failure as failure:
        traceback.print_exc()
        print("FAILED %s: %s" % (name, failure))
        print_logs()
        return 1
    return 0


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], sys.argv[3]))
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[6], file=sys.stderr)
        sys.exit(2)
    program = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        sys.exit("unknown cases: %s (known: %s)" % (" ".join(unknown), " ".join(CASES)))
    if os.geteuid() != 0:
        sys.exit("gnome_e2e.py: runs as root (it drops to user %d)" % sway_e2e.UID)
    passed = 0
    for name in names:
        argv, env = sway_e2e.in_namespaces(__file__, "--inside", program, name)
        if os.environ.get("GRABLET_GNOME_PICTURES"):
            env["GRABLET_GNOME_PICTURES"] = os.environ["GRABLET_GNOME_PICTURES"]
        try:
            result = subprocess.run(argv, env=env, capture_output=True, text=True,
                                    timeout=CASE_TIMEOUT, stdin=subprocess.DEVNULL)
            ok, output = result.returncode == 0, result.stdout + result.stderr
        except subprocess.TimeoutExpired as expired:
            out = expired.stdout or b""
            ok, output = False, (out.decode() if isinstance(out, bytes) else out) + "\ntimed out"
        if ok:
            passed += 1
            print(output.rstrip() + "\npassed", name, flush=True)
        else:
            print(output.rstrip())
            print("FAILED %s" % name, flush=True)
    print("%d of %d cases passed" % (passed, len(names)))
    sys.exit(0 if passed == len(names) else 1)


if __name__ == "__main__":
    main()
