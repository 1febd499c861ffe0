#!/usr/bin/env python3
"""The program in a real Wayland session: headless sway with XWayland, the screenshot portal
with its wlroots backend, PipeWire, a session bus of its own, and a native window of a known
colour. Print goes in through the compositor (wtype), as a person's key would: sway's
`bindsym Print exec PROGRAM --capture` (or `nop` in place of `exec`) hands it to the running
program.

Usage: sway_e2e.py PROGRAM [CASE ...]   (as root; all cases when none are named)

Each case runs in its own private namespaces (mount with a tmpfs /tmp, network, PID) as the
unprivileged user 65534, since sway refuses to run as root and XWayland only takes displays
:0-:32. Every process started here is stopped by its PID; whatever escapes dies with the PID
namespace."""
import functools
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time
import traceback
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from harness import Failure, Session, check, stop_processes, wait_for  # noqa: E402

UID = 65534
HOME = "/tmp/home"
RUNTIME = "/tmp/run"
LOGS = "/tmp/log"
SHOTS = "/tmp/shots"
PRIMARY = (1280, 720)
SECOND = (800, 600)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
CASE_TIMEOUT = 120
# The system's interpreter: one installed under root's home may be out of the user's reach.
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PICTURE = "/tmp/out.png"  # where xdg-desktop-portal-wlr has grim write, every time

SWAY_CONFIG = """\
output HEADLESS-1 mode {w}x{h} position 0 0
xwayland enable
default_border none
default_floating_border none
focus_follows_mouse no
focus_on_window_activation none
for_window [class=".*"] floating enable
bindsym Print {print_form} {print_command}
"""

# The program's desktop file as its package installs it: the portal names a program only
# after an installed <app id>.desktop.
DESKTOP_ENTRY = """\
[Desktop Entry]
Type=Application
Name=Grablet
Exec=%s
Icon=grablet
Categories=Utility;
"""

PORTAL_WLR_CONFIG = """\
[screencast]
chooser_type=none
output_name=HEADLESS-1
"""

# A session bus that starts only the portal's helpers by itself: not the portal (a case that
# stops it must not have the bus start it again), nor whatever else the machine has
# installed (another desktop's notification daemon, say).
BUS_SERVICES = ("org.freedesktop.impl.portal.PermissionStore",
                "org.freedesktop.impl.portal.desktop.gtk",
                "org.freedesktop.impl.portal.desktop.wlr")
BUS_CONFIG = """\
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:path={runtime}/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


# --- pictures -------------------------------------------------------------------------
def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def read_ppm(data):
    """(width, height, rgb bytes) of a binary PPM."""
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    check(m, "not a PPM picture")
    w, h = int(m.group(1)), int(m.group(2))
    return w, h, data[m.end():m.end() + w * h * 3]


def decode_jpeg(path):
    result = subprocess.run(["djpeg", "-ppm", path], capture_output=True)
    check(result.returncode == 0, "djpeg %s: %s" % (path, result.stderr.decode().strip()))
    return read_ppm(result.stdout)


def png_complete(path):
    try:
        with open(path, "rb") as f:
            f.seek(-12, os.SEEK_END)
            return f.read() == b"\0\0\0\0IEND\xaeB`\x82"
    except OSError:
        return False


def png_top_rows(path, rows=8):
    """(width, height, rgb bytes of the first rows) of an 8-bit RGB(A) PNG: enough to tell
    a picture of the screen from a black one without decoding all of it in Python."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    w, h = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    check(depth == 8 and colour in (2, 6) and interlace == 0,
          "PNG kind depth %d colour %d interlace %d" % (depth, colour, interlace))
    bpp = 3 if colour == 2 else 4
    stride = w * bpp
    raw = zlib.decompressobj().decompress(b"".join(idat), (stride + 1) * rows)
    out, prev = bytearray(), bytearray(stride)
    for y in range(min(rows, h)):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        for x in range(w):
            out += line[x * bpp:x * bpp + 3]
    return w, h, bytes(out)


def share_of(rgb, colour, tolerance=48):
    """Share of the pixels within `tolerance` of `colour` in every channel (JPEG blurs)."""
    pixels = len(rgb) // 3
    step = max(1, pixels // 20000)
    near = total = 0
    for i in range(0, pixels, step):
        r, g, b = rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]
        total += 1
        if abs(r - colour[0]) <= tolerance and abs(g - colour[1]) <= tolerance \
                and abs(b - colour[2]) <= tolerance:
            near += 1
    return near / max(total, 1)


def listing():
    """Every path the session's user can have made: under the private /tmp (which holds
    HOME and XDG_RUNTIME_DIR) and its own entries in the shared /dev/shm."""
    found = set()
    for root, dirs, files in os.walk("/tmp"):
        for name in dirs + files:
            found.add(os.path.join(root, name))
    for name in os.listdir("/dev/shm"):
        path = os.path.join("/dev/shm", name)
        try:
            if os.lstat(path).st_uid == os.getuid():
                found.add(path)
        except FileNotFoundError:
            pass
    return found


def listening(path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
            return True
        except OSError:
            return False


def jpegs(folder=SHOTS):
    return sorted(n for n in os.listdir(folder) if n.endswith(".jpg"))


def stays(probe, seconds):
    """True when `probe` holds over the whole period (used for "nothing happens")."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            return False
        time.sleep(0.05)
    return True


def foot_colours():
    """foot's colour section: `colors` up to 1.21, `colors-dark` from 1.22 (which has a
    light theme beside it)."""
    out = subprocess.run(["foot", "--version"], capture_output=True, text=True).stdout
    m = re.search(r"version: (\d+)\.(\d+)", out)
    check(m, "foot --version said %r" % out)
    return "colors-dark" if (int(m.group(1)), int(m.group(2))) >= (1, 22) else "colors"


@functools.lru_cache(maxsize=None)
def xwayland_version():
    """(major, minor) of the Xwayland that sway starts."""
    out = subprocess.run(["Xwayland", "-version"], capture_output=True, text=True)
    m = re.search(r"Version (\d+)\.(\d+)", out.stdout + out.stderr)
    check(m, "Xwayland -version said %r" % (out.stdout + out.stderr))
    return int(m.group(1)), int(m.group(2))


@functools.lru_cache(maxsize=None)
def sway_version():
    """(major, minor) of the sway in this tree."""
    out = subprocess.run(["sway", "--version"], capture_output=True, text=True).stdout
    m = re.search(r"version (\d+)\.(\d+)", out)
    check(m, "sway --version said %r" % out)
    return int(m.group(1)), int(m.group(2))


def wayland_globals(socket_path):
    """The interfaces a Wayland compositor announces to a new client: a registry and one
    round trip on the wire protocol (wl_display@1.get_registry, then sync), read here rather
    than with a tool the trees may lack."""
    def request(obj, opcode, *args):
        return struct.pack("<II%dI" % len(args), obj, (8 + 4 * len(args)) << 16 | opcode, *args)

    found = set()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as conn:
        conn.settimeout(10)
        conn.connect(socket_path)
        conn.sendall(request(1, 1, 2) + request(1, 0, 3))
        data = b""
        while True:
            while len(data) < 8 or len(data) < struct.unpack_from("<I", data, 4)[0] >> 16:
                chunk = conn.recv(65536)
                check(chunk, "the compositor closed the connection")
                data += chunk
            obj, word = struct.unpack_from("<II", data)
            size, opcode = word >> 16, word & 0xffff
            body, data = data[8:size], data[size:]
            check(not (obj == 1 and opcode == 0), "the compositor reported a protocol error")
            if obj == 2 and opcode == 0:  # wl_registry.global(name, interface, version)
                length = struct.unpack_from("<I", body, 4)[0]
                found.add(body[8:8 + length - 1].decode())
            elif obj == 3:  # the sync's wl_callback.done: every global has been announced
                return found


# --- the session ---------------------------------------------------------------------
class SwaySession(Session):
    """sway + XWayland + portals + PipeWire on a bus of their own, inside the case's
    namespaces. The X11 harness's window helpers work on XWayland's display."""

    def __init__(self, program, print_command=None, primary=PRIMARY, print_form="exec"):
        super().__init__(program, tray=False)
        self.print_command = print_command or "%s --capture" % program
        # `exec` starts the command; `nop` starts nothing, and only sway's binding event
        # (heard on its IPC socket) brings the press.
        self.print_form = print_form
        self.primary = primary
        self.logs = {}

    def __enter__(self):
        try:
            self.start_session()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def start_session(self):
        for path in (HOME, LOGS, SHOTS):
            os.makedirs(path, exist_ok=True)
        os.makedirs(RUNTIME, mode=0o700, exist_ok=True)
        os.chmod(RUNTIME, 0o700)
        self.write(os.path.join(HOME, ".config", "sway", "config"),
                   SWAY_CONFIG.format(w=self.primary[0], h=self.primary[1],
                                      print_form=self.print_form,
                                      print_command=self.print_command))
        self.write(os.path.join(HOME, ".config", "xdg-desktop-portal-wlr", "config"),
                   PORTAL_WLR_CONFIG)
        services = os.path.join(RUNTIME, "services")
        os.makedirs(services, exist_ok=True)
        for name in BUS_SERVICES:
            shutil.copy(os.path.join("/usr/share/dbus-1/services", name + ".service"), services)
        bus_config = os.path.join(RUNTIME, "bus.conf")
        self.write(bus_config, BUS_CONFIG.format(runtime=RUNTIME, services=services))

        self.base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                     "HOME": HOME, "XDG_RUNTIME_DIR": RUNTIME,
                     "XDG_CONFIG_HOME": os.path.join(HOME, ".config"),
                     "XDG_CURRENT_DESKTOP": "sway", "XDG_SESSION_TYPE": "wayland",
                     "DBUS_SESSION_BUS_ADDRESS": "unix:path=%s/bus" % RUNTIME}
        self.sway = self.start("sway", ["sway", "-c", os.path.join(HOME, ".config/sway/config")],
                               {"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                                "WLR_LIBINPUT_NO_DEVICES": "1"})
        sock = RUNTIME + "/sway-ipc.%d.%d.sock" % (os.getuid(), self.sway.pid)
        wait_for(lambda: os.path.exists(sock) and os.path.exists(RUNTIME + "/wayland-1"),
                 "sway", timeout=20)
        self.base.update(WAYLAND_DISPLAY="wayland-1", SWAYSOCK=sock)
        wait_for(lambda: self.sway_ok("-t", "get_version"), "sway's IPC")
        xsock = wait_for(lambda: sorted(os.listdir("/tmp/.X11-unix")), "XWayland's socket")
        self.display = ":" + xsock[0][1:]
        self.base["DISPLAY"] = self.display
        self.start("dbus", ["dbus-daemon", "--nofork", "--config-file=" + bus_config])
        wait_for(lambda: listening(RUNTIME + "/bus"), "the session bus")
        self.start("pipewire", ["pipewire"])
        # The wlroots backend gives up at start when PipeWire does not answer yet.
        wait_for(lambda: listening(RUNTIME + "/pipewire-0"), "PipeWire")
        self.start("wireplumber", ["wireplumber"])
        self.start("portal-wlr", ["/usr/libexec/xdg-desktop-portal-wlr"])
        # The portal looks its backends up once, at start.
        wait_for(lambda: self.has_owner("org.freedesktop.impl.portal.desktop.wlr"),
                 "the wlroots portal backend", timeout=20)
        # Only the backends this session is about, whatever else the machine has installed
        # (another desktop's backend would be started and picked as a fallback).
        portals = os.path.join(RUNTIME, "portals")
        os.makedirs(portals, exist_ok=True)
        for name in ("wlr.portal", "gtk.portal"):
            shutil.copy(os.path.join("/usr/share/xdg-desktop-portal/portals", name), portals)
        self.portal = self.start("portal", ["/usr/libexec/xdg-desktop-portal"],
                                 {"XDG_DESKTOP_PORTAL_DIR": portals})
        wait_for(lambda: self.has_owner(PORTAL), "the portal", timeout=20)

    def write(self, path, text):
        write_file(path, text)

    def start(self, name, argv, extra=None):
        env = dict(self.base)
        env.update(extra or {})
        log = open(os.path.join(LOGS, name + ".log"), "w")
        self.logs[name] = log.name
        proc = subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL)
        log.close()
        self.procs.append(proc)
        return proc

    def __exit__(self, *exc):
        if self.app is not None and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        stop_processes(self.procs)
        return False

    def env(self, extra=None):
        env = dict(self.base)
        env.update(extra or {})
        return env

    # --- the compositor ----------------------------------------------------------------
    def tool(self, *argv, check_rc=True):
        result = subprocess.run(list(argv), env=self.env(), capture_output=True, text=True,
                                timeout=30)
        if check_rc and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(argv), result.stderr.strip()))
        return result

    def sway_ok(self, *args):
        return self.tool("swaymsg", *args, check_rc=False).returncode == 0

    def swaymsg(self, *args):
        return self.tool("swaymsg", *args).stdout

    def has_owner(self, name):
        out = self.tool("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                        "--object-path", "/org/freedesktop/DBus", "--method",
                        "org.freedesktop.DBus.NameHasOwner", name, check_rc=False).stdout
        return "true" in out

    def views(self):
        """Every window sway manages: list of (app_id or X class, output name, rect)."""
        found = []

        def walk(node, output):
            if node.get("type") == "output":
                output = node["name"]
            if node.get("pid"):
                ident = node.get("app_id") or (node.get("window_properties") or {}).get("class")
                found.append((ident, output, node["rect"]))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, output)

        walk(json.loads(self.swaymsg("-t", "get_tree", "-r")), None)
        return found

    def terminal(self, app_id, background, foreground, script):
        """A native (Wayland) terminal in `background` running `script` (text in
        `foreground`, no cursor), fullscreen on the focused output, and focused."""
        section = foot_colours()
        self.start(app_id, ["foot", "--app-id=" + app_id,
                            "-o", "%s.background=%02x%02x%02x" % (section, *background),
                            "-o", "%s.foreground=%02x%02x%02x" % (section, *foreground),
                            "sh", "-c", 'printf "\\033[?25l"; ' + script])
        wait_for(lambda: any(v[0] == app_id for v in self.views()), "the %s window" % app_id)
        # sway 1.10 keeps showing a window that was fullscreen before (a second one made
        # fullscreen over it never reaches the screen): the one fullscreen now leaves it
        # first. There may be none (check_rc off).
        self.tool("swaymsg", "fullscreen disable", check_rc=False)
        # sway 1.10 and 1.12 float native windows too on the X-only `for_window
        # [class=".*"]`; where it tiles them (1.7) this changes nothing.
        self.swaymsg("[app_id=%s] floating disable, fullscreen enable, focus" % app_id)

    def coloured_window(self, app_id, colour):
        """A terminal showing nothing but `colour`, fullscreen on the focused output, and
        focused."""
        self.terminal(app_id, colour, colour, "exec sleep 600")

    def picture(self, output=None):
        """The compositor's own picture of one output or all of them: (w, h, rgb)."""
        args = ["grim", "-t", "ppm"] + (["-o", output] if output else []) + ["-"]
        result = subprocess.run(args, env=self.env(), capture_output=True, timeout=30)
        check(result.returncode == 0, "grim: " + result.stderr.decode().strip())
        return read_ppm(result.stdout)

    def expect_screen(self, colour, output=None):
        """Waits until the compositor shows nothing but `colour` (a window just made
        fullscreen draws its new size a moment later)."""
        return wait_for(lambda: self.shows(colour, output),
                        "the screen (%s) to be all %r" % (output or "all", colour))

    def shows(self, colour, output):
        w, h, rgb = self.picture(output)
        return (w, h) if share_of(rgb, colour, 8) > 0.99 else None

    def focus_x_window(self, wid):
        """Gives an XWayland window sway's keyboard focus."""
        wid = int(wid, 0)

        def find(node):
            if node.get("window") == wid:
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = find(child)
                if found:
                    return found
            return None

        node = wait_for(lambda: find(json.loads(self.swaymsg("-t", "get_tree"))),
                        "sway's view of window %#x" % wid)
        self.swaymsg("[con_id=%d] focus" % node["id"])
        wait_for(lambda: (find(json.loads(self.swaymsg("-t", "get_tree"))) or {}).get("focused"),
                 "the focus on window %#x" % wid)

    def click(self, wid, x, y, button=1):
        """A click on an XWayland window. Xwayland 24.1 in this session hands XTEST key
        events to its clients but drops XTEST button events (sway's headless seat has no
        pointer, and the libei route Xwayland takes for XTEST since 23.1 fails to set up
        here): there the button goes to the window as an event of its own, at the pointer
        moved there. Xwayland 22.1 takes XTEST clicks as they are."""
        if xwayland_version() < (23, 1):
            super().click(wid, x, y, button)
            return
        self.x("xdotool", "mousemove", "--window", wid, str(x), str(y))
        self.x("xdotool", "click", "--window", wid, str(button))

    def press_print(self):
        """Print as the compositor sees it (never XTEST: that stays inside XWayland)."""
        self.tool("wtype", "-k", "Print")

    # --- the program ---------------------------------------------------------------------
    def launch(self, env=None, wait=True, portal_route=False, unset=()):
        self.stderr_path = os.path.join(LOGS, "program.log")
        self.stderr_file = open(self.stderr_path, "w")
        app_env = self.env(env)
        for name in unset:
            del app_env[name]
        if portal_route:
            # Only XWayland's DISPLAY, as from ssh or a terminal multiplexer: the program
            # must go through the portal, never XWayland's black root, and the compositor's
            # own copy needs a Wayland connection. ssh says the session is a terminal's:
            # XWayland is known by what the X server says of itself.
            del app_env["WAYLAND_DISPLAY"]
            app_env["XDG_SESSION_TYPE"] = "tty"
        self.app = subprocess.Popen([self.program], env=app_env,
                                    stdout=subprocess.DEVNULL, stderr=self.stderr_file,
                                    stdin=subprocess.DEVNULL)
        self.logs["program"] = self.stderr_path
        self.main = wait_for(self.main_window, "the main window", timeout=20)
        return self.main

    def armed(self, capture_on=True, portal_route=False, env=None, unset=()):
        """The program running with its folder chosen (and capture switched on), then the
        red window over the whole primary output, focused."""
        self.launch(env=env, portal_route=portal_route, unset=unset)
        self.choose_folder(SHOTS)
        if capture_on:
            self.click_runp()
        self.coloured_window("red", RED)
        self.expect_screen(RED, "HEADLESS-1")
        return self.app.pid

    def check_jpeg(self, name, size, colour):
        w, h, rgb = decode_jpeg(os.path.join(SHOTS, name))
        check((w, h) == size, "picture %dx%d, the primary output is %dx%d" % (w, h, *size))
        share = share_of(rgb, colour)
        check(share > 0.99, "only %.1f%% of the picture is %r" % (100 * share, colour))


# --- cases ---------------------------------------------------------------------------
def case_rig(program):
    """The session itself, without the program: the portal answers a non-interactive
    screenshot with a picture of the screen, and Print typed through the compositor while a
    native window has focus reaches sway's binding."""
    pressed = os.path.join(RUNTIME, "pressed")
    with SwaySession(program, print_command="touch " + pressed) as s:
        s.coloured_window("red", RED)
        s.expect_screen(RED)
        # A gdbus call leaves the bus before the answer comes, so the picture is awaited
        # where the backend writes it: complete once it ends in its IEND chunk.
        s.tool("gdbus", "call", "--session", "--dest", PORTAL, "--object-path",
               "/org/freedesktop/portal/desktop", "--method",
               "org.freedesktop.portal.Screenshot.Screenshot", "",
               "{'handle_token': <'rig'>, 'interactive': <false>}")
        wait_for(lambda: png_complete(PORTAL_PICTURE), "the portal backend's picture")
        w, h, rgb = png_top_rows(PORTAL_PICTURE)
        check((w, h) == PRIMARY, "portal picture %dx%d" % (w, h))
        check(share_of(rgb, RED, 8) > 0.99, "the portal's picture is not red")
        check(not os.path.exists(pressed), "Print before it was pressed")
        s.press_print()
        wait_for(lambda: os.path.exists(pressed), "sway's Print binding")


def capture_case(form):
    """Print while a native window has focus, bound with sway's `form` (`exec` starts
    `grablet --capture`, whose call is paired with sway's binding event; `nop` starts nothing
    and only the event brings the press): one JPEG of the screen as it is, the primary
    output's size, and nothing else left anywhere (the portal's picture included)."""
    def case(program):
        with SwaySession(program, print_form=form) as s:
            s.armed()
            before = listing()
            s.press_print()
            files = wait_for(lambda: jpegs(), "the screenshot")
            check(stays(lambda: len(jpegs()) == 1, 1.0), "one press gave %r" % jpegs())
            s.check_jpeg(files[0], PRIMARY, RED)
            new = listing() - before
            gone = before - listing()
            check(new == {os.path.join(SHOTS, files[0])} and not gone,
                  "left behind %r, removed %r" % (sorted(new), sorted(gone)))
            # sway has no shortcuts portal, and its own binding brings Print: nothing to tell
            # the user but that binding, the fast `nop` form first (the notice and its stderr
            # line go together).
            said = wait_for(lambda: "comes through sway's key bindings" in s.stderr()
                            and s.stderr(), "the word that Print comes through sway's bindings")
            check("could not be bound" not in said, "told the user: %r" % said)
            check("bindsym Print nop" in said, "the nop binding not named: %r" % said)
    case.__doc__ = capture_case.__doc__.replace("`form`", "`%s`" % form)
    return case


# The one case that proves Print → one file, with each form of sway's binding.
for _form in ("exec", "nop"):
    globals()["case_capture_" + _form] = capture_case(_form)


def case_found_without_swaysock(program):
    """Started without SWAYSOCK (an autostart entry, a user service), the program finds
    sway's socket in XDG_RUNTIME_DIR itself: with `bindsym Print nop`, whose only word is
    sway's binding event, Print still gives its file."""
    with SwaySession(program, print_form="nop") as s:
        s.armed(unset=("SWAYSOCK",))
        s.press_print()
        files = wait_for(lambda: jpegs(), "the screenshot of a nop binding")
        s.check_jpeg(files[0], PRIMARY, RED)
        check(stays(lambda: len(jpegs()) == 1, 1.0), "one press gave %r" % jpegs())
        check("sway's bindings" not in s.stderr(), "did not listen to sway: " + s.stderr())


def case_two_outputs(program):
    """A second output to the right showing another colour: the file is the output at
    (0,0) alone, at its size."""
    with SwaySession(program) as s:
        s.armed()
        s.swaymsg("create_output")
        wait_for(lambda: "HEADLESS-2" in s.swaymsg("-t", "get_outputs"), "the second output")
        s.swaymsg("output HEADLESS-2 mode %dx%d position %d 0" % (*SECOND, PRIMARY[0]))
        s.swaymsg("focus output HEADLESS-2")
        s.coloured_window("blue", BLUE)
        s.swaymsg("[app_id=red] focus")
        s.expect_screen(BLUE, "HEADLESS-2")
        w, h, _ = s.picture()
        check((w, h) == (PRIMARY[0] + SECOND[0], PRIMARY[1]), "layout %dx%d" % (w, h))
        s.press_print()
        files = wait_for(lambda: jpegs(), "the screenshot")
        s.check_jpeg(files[0], PRIMARY, RED)


WLR_ROUTE_LINE = "grablet: screen copy from the compositor (wlr-screencopy)"
EXT_ROUTE_LINE = "grablet: screen copy from the compositor (ext-image-copy-capture)"
EXT_GLOBALS = {"ext_image_copy_capture_manager_v1", "ext_output_image_capture_source_manager_v1"}
PORTAL_ROUTE_LINE = "grablet: screen copy through the desktop's screenshot portal"


def text_window(s, app_id, background, foreground, lines=20):
    """A native terminal in `background` with lines of text in `foreground` from its top left
    corner, fullscreen on the focused output and focused: a picture that shows a flip or
    swapped colour channels."""
    s.terminal(app_id, background, foreground, 'for i in $(seq %d); do '
               'printf "Grablet direct copy, line %%s\\n" $i; done; exec sleep 600' % lines)


def direct_route_line(s):
    """The route line the program must give on this sway: the shared output copy
    (ext-image-copy-capture, sway 1.11 and later) where the compositor offers it, else
    wlroots' screen copy."""
    offered = wayland_globals(os.path.join(RUNTIME, s.base["WAYLAND_DISPLAY"]))
    check(sway_version() < (1, 11) or EXT_GLOBALS <= offered,
          "sway %d.%d offers no ext-image-copy-capture: %s"
          % (*sway_version(), " ".join(sorted(offered))))
    return EXT_ROUTE_LINE if EXT_GLOBALS <= offered else WLR_ROUTE_LINE


def case_direct_route(program):
    """On sway the program reads the screen through the compositor's own copy (it says so
    on standard error): ext-image-copy-capture where sway offers it (1.11 and later), else
    wlroots' screen copy. The portal is not asked (its backend's picture never appears), and
    the file is the red window at the primary output's size. Print reaches the program twice,
    as sway's word that it ran the binding and as the call of the `grablet --capture` it
    started: one file per press. A call that no binding started is a press of its own."""
    with SwaySession(program) as s:
        s.armed()
        line = direct_route_line(s)
        wait_for(lambda: line in s.stderr(), "the route line %r" % line)
        s.press_print()
        files = wait_for(lambda: jpegs(), "the screenshot")
        s.check_jpeg(files[0], PRIMARY, RED)
        check(not os.path.exists(PORTAL_PICTURE), "the portal was asked for a picture")
        # The pause after a file, and the binding's call long arrived.
        time.sleep(2.5)
        check(len(jpegs()) == 1, "one press, %d files: %s" % (len(jpegs()), jpegs()))
        check("sway's bindings" not in s.stderr(), "the program did not listen to sway: "
              + s.stderr())
        subprocess.run([program, "--capture"], env=s.env(), check=True, timeout=10)
        wait_for(lambda: len(jpegs()) == 2, "the file of a call no binding started")


def check_matches_grim(s, name, output="HEADLESS-1"):
    """The file `name` is grim's picture of `output` at this moment through cjpeg (the
    program's JPEG settings: baseline, quality 75, 4:2:0, islow DCT), decoded: (w, h, rgb)."""
    grim = subprocess.run(["grim", "-o", output, "-t", "ppm", "-"], env=s.env(),
                          capture_output=True, check=True).stdout
    jpeg = subprocess.run(["cjpeg", "-quality", "75"], input=grim, capture_output=True,
                          check=True).stdout
    truth = read_ppm(subprocess.run(["djpeg", "-ppm"], input=jpeg, capture_output=True,
                                    check=True).stdout)
    w, h, rgb = decode_jpeg(os.path.join(SHOTS, name))
    check((w, h) == truth[:2], "picture %dx%d, grim's %dx%d" % (w, h, *truth[:2]))
    differ = sum(1 for i in range(0, len(rgb), 3)
                 if max(abs(rgb[i + k] - truth[2][i + k]) for k in range(3)) > 8)
    check(differ <= w * h // 1000, "%d of %d pixels differ from grim's" % (differ, w * h))
    return w, h, rgb


def case_direct_matches_grim(program):
    """The file is what grim copies of the same output at the same moment, pixel for pixel:
    grim's picture through cjpeg decodes to the file's pixels. Text on the screen shows a
    flip or swapped channels."""
    with SwaySession(program) as s:
        s.armed()
        text_window(s, "text", RED, (32, 128, 255))
        wait_for(lambda: 0.5 < share_of(s.picture("HEADLESS-1")[2], RED, 8) < 0.995,
                 "the text on the screen")
        s.press_print()
        files = wait_for(lambda: jpegs(), "the screenshot")
        check_matches_grim(s, files[0])


def turned_output(program, transform):
    """The primary output turned by sway's `output HEADLESS-1 transform TRANSFORM`: the file
    is the picture as it is on screen, upright for the person before the turned monitor: the
    turned size, grim's picture of it, and the terminal's text in its top left corner (none
    in the bottom right one)."""
    with SwaySession(program) as s:
        s.armed()
        s.swaymsg("output HEADLESS-1 transform " + transform)
        turned = PRIMARY[::-1] if transform.endswith(("90", "270")) else PRIMARY
        wait_for(lambda: s.picture("HEADLESS-1")[:2] == turned, "the output %dx%d" % turned)
        text_window(s, "text", RED, (32, 128, 255))
        wait_for(lambda: 0.5 < share_of(s.picture("HEADLESS-1")[2], RED, 8) < 0.995,
                 "the text on the screen")
        s.press_print()
        files = wait_for(lambda: jpegs(), "the screenshot")
        w, h, rgb = check_matches_grim(s, files[0])
        check((w, h) == turned, "picture %dx%d, the turned output is %dx%d" % (w, h, *turned))

        def corner(x0, y0):
            rows = [rgb[3 * ((y0 + y) * w + x0):3 * ((y0 + y) * w + x0 + 160)] for y in range(60)]
            return share_of(b"".join(rows), RED, 48)

        check(corner(0, 0) < 0.95, "no text in the top left corner")
        check(corner(w - 160, h - 60) > 0.99, "text in the bottom right corner")


def case_direct_turned(program):
    """A monitor turned a quarter (`transform 90`) is saved as it shows."""
    turned_output(program, "90")


def case_direct_flipped(program):
    """A mirrored monitor turned a quarter (`transform flipped-90`) is saved as it shows."""
    turned_output(program, "flipped-90")


def case_direct_follows_layout(program):
    """Two outputs, the second (blue) moved to (0,0) and the first to its right: the file is
    the second output alone, at its size. The output at the top left corner is the primary
    one, whichever came first."""
    with SwaySession(program) as s:
        s.armed()
        s.swaymsg("create_output")
        wait_for(lambda: "HEADLESS-2" in s.swaymsg("-t", "get_outputs"), "the second output")
        s.swaymsg("output HEADLESS-2 mode %dx%d position 0 0" % SECOND)
        s.swaymsg("output HEADLESS-1 position %d 0" % SECOND[0])
        s.swaymsg("focus output HEADLESS-2")
        s.coloured_window("blue", BLUE)
        s.expect_screen(BLUE, "HEADLESS-2")
        s.expect_screen(RED, "HEADLESS-1")
        s.press_print()
        files = wait_for(lambda: jpegs(), "the screenshot")
        s.check_jpeg(files[0], SECOND, BLUE)


def case_direct_output_unplugged(program):
    """A second output unplugged while the program runs: the next file is still the primary
    output, and the program lets go of the gone output on the compositor's side too
    (wl_output.release, seen in libwayland's request log). sway before 1.8 cannot unplug a
    headless output; there the output is switched off, which keeps its wl_output."""
    with SwaySession(program) as s:
        s.armed(env={"WAYLAND_DEBUG": "client"})
        s.swaymsg("create_output")
        wait_for(lambda: "HEADLESS-2" in s.swaymsg("-t", "get_outputs"), "the second output")
        s.swaymsg("output HEADLESS-2 mode %dx%d position %d 0" % (*SECOND, PRIMARY[0]))
        s.swaymsg("[app_id=red] focus")
        s.press_print()
        wait_for(lambda: len(jpegs()) == 1, "the screenshot with two outputs")
        unplug = sway_version() >= (1, 8)
        s.swaymsg("output HEADLESS-2 " + ("unplug" if unplug else "disable"))
        wait_for(lambda: "HEADLESS-2" not in s.swaymsg("-t", "get_outputs") or not unplug,
                 "the second output gone")
        time.sleep(1.5)  # the pause after a file
        s.press_print()
        wait_for(lambda: len(jpegs()) == 2, "the screenshot after the unplug")
        s.check_jpeg(jpegs()[1], PRIMARY, RED)
        if unplug:
            log = s.stderr()
            # The direct copy's connection learns each output's name: wl_output@N.name(...)
            # (libwayland 1.23 and later write wl_output#N).
            names = re.findall(r'wl_output[@#](\d+)\.name\("HEADLESS-2"\)', log)
            check(names, "no wl_output named HEADLESS-2 in the request log")
            check(re.search(r"-> wl_output[@#]%s\.release\(\)" % names[-1], log),
                  "the unplugged output (wl_output %s) was not released" % names[-1])


def case_capture_off(program):
    """With capture off, Print (and `--capture` run by hand) do nothing; switched on, the
    same press takes a picture, so the presses did arrive."""
    with SwaySession(program) as s:
        s.armed(capture_on=False)
        s.press_print()
        check(stays(lambda: not jpegs(), 1.5), "a file while capture was off")
        by_hand = s.tool(program, "--capture", check_rc=False)
        check(by_hand.returncode == 0, "--capture exit code %d: %s"
              % (by_hand.returncode, by_hand.stderr))
        check(stays(lambda: not jpegs(), 1.0), "a file from --capture while capture was off")
        s.swaymsg("[app_id=red] fullscreen disable")
        s.click_runp()
        s.swaymsg("[app_id=red] fullscreen enable, focus")
        s.press_print()
        wait_for(lambda: jpegs(), "a screenshot once capture is on")


def case_xwayland_display_only(program):
    """Started with only XWayland's DISPLAY: the screen comes through the portal (the
    program says so), the file is the red window, and the portal's picture is gone. Without
    the desktop file installed, Qt's own failed registration is not printed either."""
    with SwaySession(program) as s:
        s.armed(portal_route=True)
        wait_for(lambda: PORTAL_ROUTE_LINE in s.stderr(), "the route line")
        check("Failed to register with host portal" not in s.stderr(),
              "Qt's registration warning: " + s.stderr())
        before = listing()
        s.press_print()
        files = wait_for(lambda: jpegs(), "the screenshot")
        s.check_jpeg(files[0], PRIMARY, RED)
        new = listing() - before
        check(new == {os.path.join(SHOTS, files[0])}, "left behind %r" % sorted(new))


def case_portal_stopped(program):
    """The portal gone (and not started again by the bus): Print shows the error dialog and
    writes nothing. After OK, with the portal back, the next Print gives a file: one failure
    must not swallow every later press handed over by `--capture`."""
    with SwaySession(program) as s:
        s.armed(portal_route=True)
        s.portal.terminate()
        s.portal.wait(10)
        check(not s.has_owner(PORTAL), "the portal is still on the bus")
        before = listing()
        s.press_print()
        dialog = wait_for(s.dialogs, "the error dialog")
        wait_for(lambda: "Unable to read the screen" in s.stderr(), "the diagnostic line")
        check("TApplication.HandleException Unable to read the screen" in s.stderr(),
              "diagnostic: " + s.stderr())
        new = listing() - before
        check(not jpegs() and not new, "files after the failure: %r" % sorted(new))
        check(not s.has_owner(PORTAL), "the bus started the portal again")

        # Focus as sway gives it (an X focus request is not keyboard focus there), then Return,
        # the dialog's default button (OK), to the X client through XWayland.
        s.focus_x_window(dialog[0][0])
        s.key("Return")
        wait_for(lambda: not s.dialogs(), "the dialog to close after OK")
        s.portal = s.start("portal", ["/usr/libexec/xdg-desktop-portal"],
                           {"XDG_DESKTOP_PORTAL_DIR": os.path.join(RUNTIME, "portals")})
        wait_for(lambda: s.has_owner(PORTAL), "the portal back", timeout=20)
        s.swaymsg("[app_id=red] fullscreen enable, focus")
        s.expect_screen(RED, "HEADLESS-1")
        s.press_print()
        files = wait_for(lambda: jpegs(), "a screenshot after the failure")
        s.check_jpeg(files[0], PRIMARY, RED)


def case_portal_held(program):
    """While the portal hangs (stopped with SIGSTOP), Print must not freeze the program: its
    window keeps answering the desktop's ping. Once the portal goes on, the file comes."""
    with SwaySession(program) as s:
        s.armed(portal_route=True)
        ping = os.path.join(HERE, "wm_ping.py")
        answer = s.tool(PYTHON, ping, s.main, "1", check_rc=False).stdout.strip()
        check(answer != "none", "no ping answer before the press")
        s.portal.send_signal(signal.SIGSTOP)
        try:
            s.press_print()
            time.sleep(0.5)  # the press is in and the request sent to the stopped portal
            answers = [s.tool(PYTHON, ping, s.main, "1", check_rc=False).stdout.strip()
                       for _ in range(3)]
            check("none" not in answers, "the window did not answer pings: %r" % answers)
            check(not jpegs(), "a file while the portal was stopped")
        finally:
            s.portal.send_signal(signal.SIGCONT)
        files = wait_for(lambda: jpegs(), "the screenshot once the portal went on")
        s.check_jpeg(files[0], PRIMARY, RED)


def registered_first(monitor_log, taken):
    """From dbus-monitor's record of the calls to the portal and of every reply: the
    connections whose first portal call was our Register (the portal taking it, where
    `taken`), and each connection's first call with its answer."""
    calls, replies, firsts = {}, {}, {}
    current = None
    for line in open(monitor_log, errors="replace"):
        call = re.match(r"method call .* sender=(\S+) -> destination=%s serial=(\d+) .*"
                        r"member=(\w+)" % re.escape(PORTAL), line)
        reply = re.match(r"(method return|error) .* destination=(\S+) .*reply_serial=(\d+)",
                         line)
        if call:
            sender, serial, member = call.groups()
            current = (sender, serial)
            calls[current] = [member]
            firsts.setdefault(sender, current)
        elif reply:
            current = None
            replies[(reply.group(2), reply.group(3))] = reply.group(1)
        elif current and line.startswith("   string "):
            calls[current].append(line.strip()[len("string "):].strip('"'))
    named = sorted(sender for sender, first in firsts.items()
                   if calls[first][:2] == ["Register", "io.github.grablet.Grablet"]
                   and (replies.get(first) == "method return" or not taken))
    seen = {sender: calls[first] + [replies.get(first)] for sender, first in firsts.items()}
    return named, seen


def case_portal_named(program):
    """Installed with its desktop file, the program is known to the portal by name on its
    connections: on the main one (whose Qt start-up reads the portal too) and the screenshot
    helper's, Register with our id is the first portal call and a portal with the registry
    takes it; Qt's own failed registration is not printed; the portal route gives the file."""
    write_file(os.path.join(HOME, ".local", "share", "applications",
                            "io.github.grablet.Grablet.desktop"), DESKTOP_ENTRY % program)
    with SwaySession(program) as s:
        monitor = s.start("monitor", ["dbus-monitor", "--session",
                                      "destination='%s'" % PORTAL, "type='method_return'",
                                      "type='error'"])
        wait_for(lambda: monitor.poll() is None and os.path.getsize(s.logs["monitor"]) > 0,
                 "dbus-monitor")
        s.armed(portal_route=True)
        wait_for(lambda: PORTAL_ROUTE_LINE in s.stderr(), "the route line")
        s.press_print()
        files = wait_for(lambda: jpegs(), "the screenshot")
        s.check_jpeg(files[0], PRIMARY, RED)
        # Debian 12's portal (1.16) predates the registry: there, Register only comes first.
        offered = "org.freedesktop.host.portal.Registry" in s.tool(
            "gdbus", "introspect", "--session", "--dest", PORTAL, "--object-path",
            "/org/freedesktop/portal/desktop").stdout
        named, seen = registered_first(s.logs["monitor"], offered)
        check(len(named) >= 2, "connections named first: %r of %r" % (named, seen))
        check("Failed to register with host portal" not in s.stderr(),
              "Qt's registration warning: " + s.stderr())
        check("does not know Grablet by name" not in s.stderr(), "not named: " + s.stderr())


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


# --- running -------------------------------------------------------------------------
def inside(program, name):
    """One case, already in its namespaces as the unprivileged user."""
    os.chdir("/tmp")
    try:
        CASES[name](program)
    except Failure as failure:
        traceback.print_exc()
        print("FAILED %s: %s" % (name, failure))
        print_logs()
        return 1
    return 0


def print_logs():
    """The end of every session process's output, to tell why a case failed."""
    for log in sorted(os.listdir(LOGS)) if os.path.isdir(LOGS) else []:
        with open(os.path.join(LOGS, log), errors="replace") as f:
            tail = f.read()[-1500:]
        if tail.strip():
            print("--- %s ---\n%s" % (log, tail.rstrip()))


def in_namespaces(script, *args):
    """The command that runs a Python `script` with `args` as the unprivileged user in
    private mount (tmpfs /tmp), network and PID namespaces, and the environment for it. The
    X socket folder is made as a system makes it: root's, open to all (KWin needs it)."""
    argv = ["unshare", "--mount", "--net", "--pid", "--fork", "--kill-child", "--mount-proc",
            "sh", "-c", "mount -t tmpfs -o mode=1777 tmpfs /tmp && mkdir -m 1777 /tmp/.X11-unix"
            ' && exec "$@"', "sh",
            "setpriv", "--reuid=%d" % UID, "--regid=%d" % UID, "--clear-groups",
            PYTHON, os.path.abspath(script)] + list(args)
    return argv, {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}


def run_case(program, name):
    """Runs one case in fresh namespaces; returns (passed, output)."""
    argv, env = in_namespaces(__file__, "--inside", program, name)
    try:
        result = subprocess.run(argv, env=env, capture_output=True, text=True,
                                timeout=CASE_TIMEOUT, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired as expired:
        out = (expired.stdout or b"")
        return False, (out.decode() if isinstance(out, bytes) else out) + "\ntimed out"
    return result.returncode == 0, result.stdout + result.stderr


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], sys.argv[3]))
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        sys.exit(2)
    program = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        print("unknown cases: %s (known: %s)" % (" ".join(unknown), " ".join(CASES)),
              file=sys.stderr)
        sys.exit(2)
    if os.geteuid() != 0:
        print("sway_e2e.py: runs as root (it makes namespaces and drops to user %d)" % UID,
              file=sys.stderr)
        sys.exit(2)
    passed = 0
    for name in names:
        ok, output = run_case(program, name)
        if ok:
            passed += 1
            print("passed", name, flush=True)
        else:
            print(output.rstrip())
            print("FAILED %s" % name, flush=True)
    print("%d of %d cases passed" % (passed, len(names)))
    sys.exit(0 if passed == len(names) else 1)


if __name__ == "__main__":
    main()
