"""Drives the built program as a person would: its own Xvfb with a tray host, xdotool for
keys and mouse, xwininfo/xprop to look at windows. Every process started here is stopped by
its PID."""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from window_layout import MAIN_CLIENT, centre  # noqa: E402

MAIN_TITLE = "Grablet 1.0"
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_for(probe, what, timeout=10.0, interval=0.05):
    """Polls `probe` until it returns something true; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def run_tool(env, *args, check_rc=True):
    """Runs an X tool (xdotool, xwininfo, ...) and returns its output."""
    result = subprocess.run(list(args), env=env, capture_output=True, text=True)
    if check_rc and result.returncode != 0:
        raise Failure("%s failed: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout


def stop_processes(procs):
    """Stops the helpers started for a session (X server, tray host), newest first."""
    for proc in reversed(procs):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


# One child of the root in `xwininfo -root -children`: id, name, width, height, x, y.
ROOT_CHILD = re.compile(r'\s+(0x[0-9a-f]+) (?:"([^"]*)"|\(has no name\)).*?\s(\d+)x(\d+)'
                        r'\+(-?\d+)\+(-?\d+)')


class Session:
    """One Xvfb + trayer + program. Use as a context manager."""

    def __init__(self, program, tray=True, env=None, screenshots=None, screen="1024x768"):
        self.program = program
        self.screen = screen
        self.tray = tray
        self.extra_env = env or {}
        self.screenshots = screenshots
        self.procs = []
        self.app = None
        self.tmp = tempfile.mkdtemp(prefix="grablet-e2e-")

    # --- start and stop -------------------------------------------------------------
    def __enter__(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen + "x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.procs.append(xvfb)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        check(number.isdigit(), "Xvfb reported no display")
        self.display = ":" + number
        if self.tray:
            self.start_tray()
        return self

    def start_tray(self):
        trayer = subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
             "--width", "120", "--heighttype", "pixel", "--height", "24"],
            env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(trayer)
        self.trayer = trayer
        wait_for(lambda: self.panel_window(), "the tray host")

    def __exit__(self, *exc):
        if self.app is not None and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        stop_processes(self.procs)
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def env(self, extra=None):
        env = {k: v for k, v in os.environ.items()
               if k not in ("XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME", "DESKTOP_SESSION",
                            "WAYLAND_DISPLAY", "LD_PRELOAD", "FAKETIME")}
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update(DISPLAY=self.display, XDG_RUNTIME_DIR=runtime,
                   HOME=os.path.join(self.tmp, "home"))
        os.makedirs(env["HOME"], exist_ok=True)
        env.update(extra or {})
        # None in `extra` takes a variable away.
        return {k: v for k, v in env.items() if v is not None}

    def make_locale(self, source, charmap="UTF-8"):
        """Compiles a glibc locale into the session's own folder; returns the env to use it
        (the system may have none but C generated)."""
        path = os.path.join(self.tmp, "locales")
        os.makedirs(path, exist_ok=True)
        name = "%s.%s" % (source, charmap)
        result = subprocess.run(["localedef", "-i", source, "-f", charmap,
                                 os.path.join(path, name)], capture_output=True, text=True)
        check(result.returncode in (0, 1), "localedef: " + result.stderr)
        return {"LOCPATH": path, "LC_TIME": name}

    def launch(self, env=None, wait=True, args=()):
        """Starts the program with `args` and (unless told not to) waits for its main
        window."""
        self.stderr_path = os.path.join(self.tmp, "stderr.txt")
        self.stderr_file = open(self.stderr_path, "w")
        merged = dict(self.extra_env)
        merged.update(env or {})
        self.app = subprocess.Popen([self.program, *args], env=self.env(merged),
                                    stdout=subprocess.DEVNULL, stderr=self.stderr_file)
        if wait:
            self.main = wait_for(self.main_window, "the main window")
            return self.main
        return None

    def stderr(self):
        self.stderr_file.flush()
        with open(self.stderr_path) as f:
            return f.read()

    def exit_code(self, timeout=10.0):
        try:
            return self.app.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def alive(self):
        return self.app.poll() is None

    # --- looking at the screen -------------------------------------------------------
    def x(self, *args, check_rc=True):
        return run_tool(self.env(), *args, check_rc=check_rc)

    def tree(self):
        return self.x("xwininfo", "-root", "-tree")

    def top_windows(self):
        """Mapped children of the root: list of (id, name, width, height, x, y)."""
        found = []
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            m = ROOT_CHILD.match(line)
            if not m:
                continue
            wid = m.group(1)
            state = self.x("xwininfo", "-id", wid, check_rc=False)
            if "IsViewable" in state:
                found.append((wid, m.group(2) or "", int(m.group(3)), int(m.group(4)),
                              int(m.group(5)), int(m.group(6))))
        return found

    def main_window(self):
        for w in self.top_windows():
            if w[1] == MAIN_TITLE and (w[2], w[3]) == MAIN_CLIENT:
                return w[0]
        return None

    def dialogs(self):
        """Visible top-level windows named like the program, other than the main window."""
        return [w for w in self.top_windows()
                if w[1] == MAIN_TITLE and (w[2], w[3]) != MAIN_CLIENT]

    def popups(self):
        """Mapped override-redirect windows (menus)."""
        return [w for w in self.top_windows()
                if "Override Redirect State: yes" in self.x("xwininfo", "-id", w[0],
                                                            check_rc=False)]

    def panel_window(self):
        m = re.search(r'(0x[0-9a-f]+) "panel": \("panel" "trayer"\)', self.tree())
        return m.group(1) if m else None

    def tray_icon(self, min_width=16):
        """Absolute geometry (x, y, w, h) of our window inside the tray host, or None."""
        tree = self.tree()
        start = tree.find('"panel": ("panel" "trayer")')
        if start < 0:
            return None
        for line in tree[start:].splitlines()[1:]:
            if re.match(r"\s{5}0x", line):  # next top-level window: the panel ended
                break
            m = re.search(r'"%s": \(.*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)'
                          % re.escape(MAIN_TITLE), line)
            if m:
                w, h, x, y = map(int, m.groups())
                if w >= min_width:
                    return (x, y, w, h)
        return None

    def geometry(self, wid):
        out = self.x("xwininfo", "-id", wid)
        get = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
        return (get("Absolute upper-left X"), get("Absolute upper-left Y"),
                get("Width"), get("Height"))

    def screenshot(self, name, window="root"):
        if not self.screenshots:
            return None
        os.makedirs(self.screenshots, exist_ok=True)
        path = os.path.join(self.screenshots, name)
        self.x("import", "-window", window, path)
        return path

    # --- acting -----------------------------------------------------------------------
    def click(self, wid, x, y, button=1):
        self.x("xdotool", "mousemove", "--window", wid, str(x), str(y), "click", str(button))

    def key(self, *keys):
        self.x("xdotool", "key", *keys)

    def has_focus(self, wid):
        """True once the X server gives `wid` the keyboard: keys sent before then go to
        whichever window had it, or nowhere."""
        focused = self.x("xdotool", "getwindowfocus", "-f", check_rc=False).strip()
        return focused.isdigit() and int(focused) == int(wid, 16)

    def press_print(self, hold=0.1):
        self.x("xdotool", "keydown", "Print")
        time.sleep(hold)
        self.x("xdotool", "keyup", "Print")

    # Client-area coordinates of the main window's controls (centre points).
    def click_runp(self):
        self.click(self.main, *centre("runp"))

    def click_selectdir(self):
        self.click(self.main, *centre("selectdir"))

    def choose_folder(self, path):
        """Opens the folder chooser, types the path and confirms it."""
        self.click_selectdir()
        chooser = wait_for(lambda: next((w[0] for w in self.top_windows()
                                         if w[1] == "Select Directory"), None),
                           "the folder chooser")
        self.x("xdotool", "windowfocus", "--sync", chooser)
        self.key("ctrl+a")
        self.x("xdotool", "type", "--delay", "5", path)
        self.key("Return")
        wait_for(lambda: not any(w[1] == "Select Directory" for w in self.top_windows()),
                 "the folder chooser to close")

    def send_close(self, wid):
        """Asks a window to close as a window manager does for its close box:
        a WM_DELETE_WINDOW client message."""
        send_wm_delete(self.display, int(wid, 16))


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("client", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_wm_delete(display, window):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, "cannot open " + display)
    event = _XEvent()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def run(cases):
    """Runs the named case (argv[2]) of `cases` against the program in argv[1]."""
    program, name = sys.argv[1], sys.argv[2]
    screenshots = os.environ.get("GRABLET_E2E_SCREENSHOTS")
    try:
        cases[name](program, screenshots)
    except Failure as failure:
        traceback.print_exc()
        print("FAILED %s: %s" % (name, failure))
        sys.exit(1)
    print("passed", name)
