"""Drives grablet.exe under Wine as a person would: one Xvfb with trayer for the whole run,
the program started afresh for every case, xdotool for keys and mouse, xwininfo to look at
windows. Every process started here is stopped by its PID; the Wine prefix's own server is
ended with `wineserver -k`, which touches that prefix only.

Print reaches the program through Raw Input whichever window has the keyboard focus, as long
as it is a Wine window (Wine reads keys from the X events of its own windows); the cases
focus the main window (or the dialog in front of it) before each press, and print_elsewhere
a second Wine program.
Child controls are no X windows under Wine: they are reached at their client coordinates.

Not checked here, and why:
- most texts inside windows (captions of buttons and menu items): under Wine they are drawn
  into the top-level X window, not readable through X; the texts come from core/Texts.h and
  core/ErrorMessage (unit-tested), and the menu is opened and used by position. The error
  dialog's message, which says why a file could not be written, is read from inside Wine
  (window_text.exe asks the dialog for it);
- exit code 217: only an exception outside the message loop (a window that cannot be
  created) gives it, and nothing from outside can cause one;
- the taskbar entry, minimize and the frame: no window manager or taskbar runs on Xvfb, so
  Wine draws no frame and the X window is the client area alone;
- the one-second pause and a held key's one file a second: only timing could show them;
- an icon refused by the shell at start, and its retry: Wine's tray always accepts while a
  tray host runs (the return after a shell restart is checked, with shell_restart.exe);
- the error dialog taking the keyboard focus from another program: without a window manager
  Wine moves no X focus; that it is stacked above the other program is checked;
- a notification balloon's text: only that one appears (and when the setting is off, none);
- the chooser's preselection of the folder last confirmed: Wine's browser, handed the path
  at BFFM_INITIALIZED, often ends at the drive root Z:\ instead of the folder."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from window_layout import LIST_CLIENT, MAIN_CLIENT, centre  # noqa: E402
from harness import (ROOT_CHILD, Failure, check, run_tool, send_wm_delete,  # noqa: E402
                     stop_processes, wait_for)

MAIN_TITLE = "Grablet 1.0"
# The capture button's two captions.
START_CAPTION = "Запустить"
STOP_CAPTION = "Остановить"
LIST_TITLE = "Список скриншотов"
SCREEN = (1024, 768)
EXE_CLASS = '("grablet.exe" "grablet.exe")'


class Wine:
    """Xvfb + trayer + the prefix's wineserver, shared by all cases."""

    def __init__(self, exe):
        self.exe = exe
        self.procs = []
        self.app = None
        self.lang = "C.UTF-8"
        self.tmp = tempfile.mkdtemp(prefix="gw2e", dir="/tmp")
        self.prefix = os.environ["WINEPREFIX"]

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.procs.append(xvfb)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        check(number.isdigit(), "Xvfb reported no display")
        self.display = ":" + number
        self.procs.append(subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
             "--width", "120", "--heighttype", "pixel", "--height", "24"],
            env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for(self.panel, "the tray host")
        self.make_locales()
        # A server left from an earlier run would keep its desktop process on a dead display.
        self.wine_tool("wineserver", "-k")
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            os.makedirs(self.prefix, exist_ok=True)
            self.wine_tool("wineboot", "-i")
        self.wine_tool("wineserver", "-p")
        return self

    def __exit__(self, *exc):
        self.stop_app()
        self.wine_tool("wineserver", "-k")
        stop_processes(self.procs)
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def env(self, extra=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        # The tools read the program's UTF-8 window names in C.UTF-8, always present.
        env.update(DISPLAY=self.display, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8")
        env.update(extra or {})
        return env

    def wine_tool(self, *args):
        subprocess.run(list(args), env=self.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)

    # --- the program ----------------------------------------------------------------
    def make_locales(self):
        """Compiles the glibc locales the cases run in into the run's own folder (the system
        may have none but C generated); Wine takes its user locale from them."""
        self.locales = os.path.join(self.tmp, "locales")
        os.makedirs(self.locales)
        for source in ("en_US", "ru_RU"):
            result = subprocess.run(["localedef", "-i", source, "-f", "UTF-8",
                                     os.path.join(self.locales, source + ".UTF-8")],
                                    capture_output=True, text=True)
            check(result.returncode in (0, 1), "localedef: " + result.stderr)

    def launch(self, lang):
        self.lang = lang
        self.app = subprocess.Popen(["wine", self.exe],
                                    env=self.env({"LANG": lang, "LOCPATH": self.locales}),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.main = wait_for(self.main_window, "the main window", timeout=60)
        # Wine maps the window before the program's loop runs: let it settle.
        time.sleep(0.5)
        return self.main

    def exit_code(self, timeout=15.0):
        try:
            return self.app.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def alive(self):
        return self.app.poll() is None

    def stop_app(self):
        if self.app is not None and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        self.app = None
        # What a killed program leaves behind (windows, tray icon) goes with the server's
        # clean-up; wait until its main window is gone so the next case starts clean.
        wait_for(lambda: self.main_window() is None, "the old main window to go", timeout=20)

    def start_other(self):
        """Wine's notepad, another program with a window of its own; returns its window."""
        proc = subprocess.Popen(["wine", "notepad"], env=self.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.procs.append(proc)
        self.other = proc

        def notepad():
            for line in self.x("xwininfo", "-root", "-children").splitlines():
                m = ROOT_CHILD.match(line)
                if m and '("notepad.exe" "notepad.exe")' in line and int(m.group(3)) > 1 and \
                        "IsViewable" in self.x("xwininfo", "-id", m.group(1), check_rc=False):
                    return m.group(1)
            return None
        window = wait_for(notepad, "notepad's window", timeout=60)
        time.sleep(0.5)
        return window

    def stop_other(self):
        stop_processes([self.other])
        self.procs.remove(self.other)

    def registry(self, *args):
        """`wine reg` in the prefix, e.g. ("add", key, "/v", name, ...)."""
        result = subprocess.run(["wine", "reg", *args], env=self.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=120)
        return result.returncode

    def helper(self, *args, program="shell_restart"):
        """One of the build's test programs (tests/platform/win32, beside shell/win32 of the
        .exe)."""
        path = os.path.join(os.path.dirname(self.exe), "..", "..", "tests", "platform", "win32",
                            program + ".exe")
        check(os.path.exists(path), "no %s.exe at %s" % (program, path))
        # In the program's locale: a Wine process started in another one rewrites the
        # prefix's regional settings, which the program's next start may then read.
        result = subprocess.run(["wine", path, *args],
                                env=self.env({"LANG": self.lang, "LOCPATH": self.locales}),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=60)
        check(result.returncode == 0, "%s %s: exit %d" % (program, args, result.returncode))

    def window_text(self, *args):
        """The texts of the child windows of the program's window of a class (and title):
        what Wine draws into pixels, asked for by window_text.exe; None without that window."""
        path = os.path.join(os.path.dirname(self.exe), "..", "..", "tests", "platform", "win32",
                            "window_text.exe")
        check(os.path.exists(path), "no window_text.exe at %s" % path)
        result = subprocess.run(["wine", path, *args],
                                env=self.env({"LANG": self.lang, "LOCPATH": self.locales}),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
        if result.returncode == 1:
            return None
        check(result.returncode == 0, "window_text %s: exit %d" % (args, result.returncode))
        return result.stdout.decode("utf-8")

    def answered(self):
        """Waits until the program's main window answers a message: its thread is back in
        its message loop, past a capture and the one-second pause after it."""
        self.helper(program="window_answer")

    # --- looking at the screen -------------------------------------------------------
    def x(self, *args, check_rc=True):
        return run_tool(self.env(), *args, check_rc=check_rc)

    def tree(self):
        return self.x("xwininfo", "-root", "-tree")

    def windows(self):
        """Top-level windows of the program: (id, name, w, h, x, y, viewable, override)."""
        found = []
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            if EXE_CLASS not in line:
                continue
            m = ROOT_CHILD.match(line)
            if not m:
                continue
            state = self.x("xwininfo", "-id", m.group(1), check_rc=False)
            found.append((m.group(1), m.group(2) or "", int(m.group(3)), int(m.group(4)),
                          int(m.group(5)), int(m.group(6)), "IsViewable" in state,
                          "Override Redirect State: yes" in state))
        return found

    def main_window(self):
        return next((w[0] for w in self.windows()
                     if w[1] == MAIN_TITLE and w[6] and (w[2], w[3]) == MAIN_CLIENT), None)

    def browser(self):
        """The folder browser: its caption is Wine's own, translated for the locale."""
        return next((w for w in self.windows() if w[6] and not w[7] and w[2] > 1
                     and w[1] not in (MAIN_TITLE, LIST_TITLE)), None)

    def dialog(self):
        """The error dialog: a visible window titled like the program, not the main one."""
        return next((w[0] for w in self.windows()
                     if w[1] == MAIN_TITLE and w[6] and (w[2], w[3]) != MAIN_CLIENT
                     and w[2] > 1), None)

    def menu(self):
        return next((w for w in self.windows() if w[6] and w[7] and w[2] > 1), None)

    def stacking(self):
        """Window ids of the root's children, top-most first."""
        return [m.group(1) for m in map(ROOT_CHILD.match,
                                        self.x("xwininfo", "-root", "-children").splitlines())
                if m]

    def balloon(self):
        """A notification balloon: the tray's pop-up window, drawn by Wine's explorer."""
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            m = ROOT_CHILD.match(line)
            if not m or '("explorer.exe" "explorer.exe")' not in line:
                continue
            if int(m.group(3)) > 150 and int(m.group(4)) > 30:
                state = self.x("xwininfo", "-id", m.group(1), check_rc=False)
                if "IsViewable" in state:
                    return m.group(1)
        return None

    def panel(self):
        m = re.search(r'(0x[0-9a-f]+) "panel": \("panel" "trayer"\)', self.tree())
        return m.group(1) if m else None

    def tray_icon(self):
        """Absolute (x, y, w, h) of a docked icon window in the tray host, or None."""
        tree = self.tree()
        start = tree.find('"panel": ("panel" "trayer")')
        if start < 0:
            return None
        for line in tree[start:].splitlines()[1:]:
            if re.match(r"\s{5}0x", line):
                break
            m = re.search(r'(0x[0-9a-f]+) .*\("explorer.exe" "explorer.exe"\)\s+(\d+)x(\d+)'
                          r'\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)', line)
            if m and int(m.group(2)) >= 16:
                if "IsViewable" in self.x("xwininfo", "-id", m.group(1), check_rc=False):
                    w, h, x, y = map(int, m.groups()[1:])
                    return (x, y, w, h)
        return None

    # --- acting -----------------------------------------------------------------------
    def focus(self, wid):
        self.x("xdotool", "windowfocus", "--sync", wid, check_rc=False)
        time.sleep(0.2)

    def click(self, wid, x, y, button=1):
        self.x("xdotool", "mousemove", "--window", wid, str(x), str(y), "click", str(button))

    def key(self, *keys):
        self.x("xdotool", "key", "--delay", "50", *keys)

    def press_print(self, focus):
        self.focus(focus)
        self.x("xdotool", "keydown", "Print")
        time.sleep(0.15)
        self.x("xdotool", "keyup", "Print")

    def click_runp(self):
        self.focus(self.main)
        self.click(self.main, *centre("runp"))
        time.sleep(0.3)

    def open_chooser(self):
        self.focus(self.main)
        self.click(self.main, *centre("selectdir"))
        browser = wait_for(self.browser, "the folder browser")[0]
        time.sleep(0.5)
        self.focus(browser)
        return browser

    def close_chooser(self):
        wait_for(lambda: self.browser() is None, "the folder browser to close")
        time.sleep(0.5)

    def choose_folder(self, path):
        """Walks the browser's tree from the desktop to the Unix root ("/", the first item
        under the desktop in Wine) and down by typing each name, then confirms."""
        self.open_chooser()
        self.key("Down")
        for name in path.strip("/").split("/"):
            self.key("Right")
            time.sleep(1.2)  # lets the tree fill and the type-ahead forget the last name
            if name.isascii():
                self.x("xdotool", "type", "--delay", "60", name)
            else:
                # xdotool's typing of other letters does not reach Wine's type-ahead; such
                # a folder is made the only one in its parent and reached with Down.
                self.key("Down")
        time.sleep(0.5)
        self.key("Return")
        self.close_chooser()


# --- checks -----------------------------------------------------------------------------
def stems(lang, start, end):
    """Every stem the locale's short date and long time give between two instants."""
    found = set()
    for second in range(int(start) - 1, int(end) + 2):
        t = time.localtime(second)
        if lang.startswith("ru_RU"):  # dd.MM.yyyy, hours with a leading zero
            found.add("%02d.%02d.%04d-%02d%02d%02d" % (t.tm_mday, t.tm_mon, t.tm_year,
                                                       t.tm_hour, t.tm_min, t.tm_sec))
        else:  # M/d/yyyy with "/" removed, hours without one
            found.add("%d%d%04d-%d%02d%02d" % (t.tm_mon, t.tm_mday, t.tm_year, t.tm_hour,
                                               t.tm_min, t.tm_sec))
    return found


def check_jpeg(path):
    result = subprocess.run(["djpeg", "-outfile", os.devnull, path], capture_output=True,
                            text=True)
    check(result.returncode == 0 and not result.stderr, "djpeg on %s: %s" % (path,
                                                                          result.stderr))
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"\xff\xd8\xff\xe0" and data[6:11] == b"JFIF\0", "not a JFIF file")
    sof = data.find(b"\xff\xc0")  # baseline frame header
    check(sof > 0, "no baseline frame header")
    height, width = int.from_bytes(data[sof + 5:sof + 7], "big"), \
        int.from_bytes(data[sof + 7:sof + 9], "big")
    check((width, height) == SCREEN, "picture is %dx%d, not the screen" % (width, height))


def capture(w, folder, lang, focus=None):
    """One Print press gives one screenshot: waits for it and for the program to be back in
    its loop, past the pause after it, so that the next press is not one inside that pause
    (which is not seen, under Windows as well); checks the new file's name and bytes. A
    second file from the same press would come only after the pause: each case counts the
    files once the program has ended (files_after_exit)."""
    before = set(os.listdir(folder))
    start = time.time()
    w.press_print(focus or w.main)
    wait_for(lambda: set(os.listdir(folder)) - before, "a screenshot in " + folder,
             timeout=15)
    w.answered()
    end = time.time()
    new = sorted(set(os.listdir(folder)) - before)
    check(len(new) == 1, "one press gave %s" % new)
    for name in new:
        check(name.endswith(".jpg") and name[:-4] in stems(lang, start, end),
              "%s is no %s name for the time of the capture (%s)" % (
                  name, lang, sorted(stems(lang, start, end))))
        check_jpeg(os.path.join(folder, name))
    return new


def no_capture(w, folder):
    """A Print press that must write nothing (a late file is found by files_after_exit)."""
    before = sorted(os.listdir(folder))
    w.press_print(w.main)
    w.answered()
    check(sorted(os.listdir(folder)) == before, "a capture while off: %s" % os.listdir(folder))


def files_after_exit(w, folder, presses):
    """Once the program has ended nothing more can arrive: exactly one file a press."""
    check(not w.alive(), "the program still runs")
    names = sorted(os.listdir(folder))
    check(len(names) == presses, "%d presses gave %s" % (presses, names))


def tray_colours(w, icon):
    """The set of colours on the screen where the tray icon is docked."""
    x, y, width, height = icon
    pixels = subprocess.run(["import", "-window", "root", "-crop",
                             "%dx%d+%d+%d" % (width, height, x, y), "-depth", "8", "rgb:-"],
                            env=w.env(), capture_output=True).stdout
    return {tuple(pixels[i:i + 3]) for i in range(0, len(pixels) - 2, 3)}


def new_folder(w, name):
    """A folder of its own parent, so that it is the only child there."""
    folder = os.path.join(tempfile.mkdtemp(prefix="c", dir=w.tmp), name)
    os.makedirs(folder)
    return folder


def pe_resources(path):
    """Every resource of a PE file: {(type, name, language): bytes}; names are ints or
    strings."""
    with open(path, "rb") as f:
        data = f.read()
    u16 = lambda at: int.from_bytes(data[at:at + 2], "little")
    u32 = lambda at: int.from_bytes(data[at:at + 4], "little")
    pe = u32(0x3C)
    check(data[pe:pe + 4] == b"PE\0\0", "no PE file")
    sections, optional = u16(pe + 6), u16(pe + 20)
    table = pe + 24 + optional
    rsrc = next((table + 40 * i for i in range(sections)
                 if data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0") == b".rsrc"), None)
    check(rsrc is not None, "no resource section")
    rva, raw = u32(rsrc + 12), u32(rsrc + 20)

    def entries(offset):
        at = raw + offset
        for i in range(u16(at + 12) + u16(at + 14)):
            entry = at + 16 + 8 * i
            name, target = u32(entry), u32(entry + 4)
            if name & 0x80000000:
                text = raw + (name & 0x7FFFFFFF)
                name = data[text + 2:text + 2 + 2 * u16(text)].decode("utf-16-le")
            yield name, target

    found = {}
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            for language, leaf in entries(languages & 0x7FFFFFFF):
                start = raw + u32(raw + leaf) - rva
                found[(kind, name, language)] = data[start:start + u32(raw + leaf + 4)]
    return found


# --- cases ------------------------------------------------------------------------------
def case_resources(w):
    resources = pe_resources(w.exe)
    by_type = lambda kind: {k[1]: v for k, v in resources.items() if k[0] == kind}
    icon_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                            "resources")
    # Icon group "MAINICON": one 32 x 32 24-bit image, the bytes of the shared icon file.
    group = by_type(14).get("MAINICON")
    check(group is not None, "no icon group MAINICON")
    check(group[:6] == b"\0\0\1\0\1\0" and group[6:8] == bytes([32, 32])
          and int.from_bytes(group[12:14], "little") == 24, "MAINICON is not one 32x32x24")
    with open(os.path.join(icon_dir, "MAINICON.ico"), "rb") as f:
        ico = f.read()
    image_id = int.from_bytes(group[18:20], "little")
    check(by_type(3).get(image_id) == ico[22:], "MAINICON's image is not MAINICON.ico's")
    manifest = by_type(24).get(1, b"").decode()
    check(re.search(r'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', manifest)
          and 'level="asInvoker"' in manifest, "manifest: " + manifest)
    # Long paths where the system allows them; DPI-unaware windows (no dpiAware element).
    check(re.search(r"<longPathAware[^>]*>true</longPathAware>", manifest)
          and "dpiAware" not in manifest, "manifest: " + manifest)
    version = next(iter(by_type(16).values()), b"")
    fixed = version.find((0xFEEF04BD).to_bytes(4, "little"))
    check(fixed > 0, "no version resource")
    numbers = [int.from_bytes(version[fixed + o:fixed + o + 4], "little")
               for o in (8, 12, 16, 20)]
    check(numbers == [0x10000, 0, 0x10000, 0], "file/product version %s" % numbers)
    check("040904E4".encode("utf-16-le") in version and b"\x09\x04\xe4\x04" in version,
          "version resource is not U.S. English, code page 1252")


def case_window(w):
    w.launch("en_US.UTF-8")
    main = [x for x in w.windows() if x[0] == w.main][0]
    _, _, width, height, left, top, _, _ = main
    check((width, height) == MAIN_CLIENT, "client area %dx%d" % (width, height))
    # The frame is drawn by no one here, so the client area sits at the window's centre
    # shifted by half the caption: horizontally exact, vertically within a caption.
    check(abs(left - (SCREEN[0] - MAIN_CLIENT[0]) // 2) <= 1, "not centred horizontally: %d" % left)
    check(0 <= top - (SCREEN[1] - MAIN_CLIENT[1]) // 2 <= 20, "not centred vertically: %d" % top)
    slist = [x for x in w.windows() if x[1] == LIST_TITLE]
    check(len(slist) == 1 and not slist[0][6], "the list window exists and stays hidden")
    check((slist[0][2], slist[0][3]) == LIST_CLIENT, "list window client %dx%d" % slist[0][2:4])
    icon = wait_for(w.tray_icon, "the tray icon")
    check(wait_for(lambda: tray_colours(w, icon) >= {(95, 71, 194), (255, 255, 255)},
                   "the icon's purple ground and white mark in the tray"), "tray picture")
    # The close box's message: the terminate request, exit code 0, icon gone.
    send_wm_delete(w.display, int(w.main, 16))
    check(w.exit_code() == 0, "exit code after close")
    wait_for(lambda: w.tray_icon() is None, "the tray icon to leave")


def case_capture_en(w):
    lang = "en_US.UTF-8"
    folder = new_folder(w, "shots")
    w.launch(lang)
    w.choose_folder(folder)
    no_capture(w, folder)
    w.click_runp()
    capture(w, folder, lang)
    # A second press, a second file. (The chooser's preselection of the folder last
    # confirmed is not checked: Wine's browser often stops on its way there, at the drive
    # root Z:\, so confirming at once would test Wine rather than the program.)
    capture(w, folder, lang)
    # Tray menu: not on the right press, on the release; "Выйти" ends with 0.
    icon = wait_for(w.tray_icon, "the tray icon")
    cx, cy = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2
    w.x("xdotool", "mousemove", str(cx), str(cy), "mousedown", "3")
    time.sleep(0.7)
    check(w.menu() is None, "the menu opened on the right press")
    w.x("xdotool", "mouseup", "3")
    menu = wait_for(w.menu, "the tray menu")
    mx, my, mw, mh = menu[4], menu[5], menu[2], menu[3]
    w.x("xdotool", "mousemove", str(mx + mw // 2), str(my + mh - 8), "click", "1")
    check(w.exit_code() == 0, "exit code after Выйти")
    files_after_exit(w, folder, 2)
    wait_for(lambda: w.tray_icon() is None, "the tray icon to leave")


def case_capture_ru(w):
    lang = "ru_RU.UTF-8"
    folder = new_folder(w, "снимки")  # a non-ASCII folder: UTF-16 path all the way
    w.launch(lang)
    w.choose_folder(folder)
    # Tab order diradd, selectdir, runp: Tab from the field and Space open the chooser,
    # whose Cancel (Escape) leaves the folder as it was; two Tabs and Space switch capture on.
    diradd = (8 + 2 + 14 + 40, 8 + 16 + 32 + 10)
    w.focus(w.main)
    w.click(w.main, *diradd)
    w.key("Tab", "space")
    browser = wait_for(w.browser, "the folder browser from the keyboard")
    w.focus(browser[0])
    w.key("Escape")
    w.close_chooser()
    w.focus(w.main)
    w.click(w.main, *diradd)
    w.key("Tab", "Tab", "space")
    time.sleep(0.3)
    capture(w, folder, lang)
    # Switched off from the button: Print writes nothing more.
    w.click_runp()
    no_capture(w, folder)
    send_wm_delete(w.display, int(w.main, 16))
    check(w.exit_code() == 0, "exit code after close")
    files_after_exit(w, folder, 1)


def failing_program(w, name, away=os.rmdir):
    """Started with a chosen folder that is then taken away (removed, unless `away` does
    otherwise with it), capture on; returns the folder."""
    folder = new_folder(w, name)
    w.launch("en_US.UTF-8")
    w.choose_folder(folder)
    away(folder)
    w.click_runp()
    return folder


def dialog_message(w):
    """The error dialog's message (its buttons' captions follow it)."""
    return wait_for(lambda: w.window_text("#32770", MAIN_TITLE), "the error dialog's texts")


def case_error_dialog(w):
    # The folder renamed away: the dialog names the file and says why.
    folder = failing_program(w, "gone", away=lambda f: os.rename(f, f + "-renamed"))
    start = time.time()
    w.press_print(w.main)
    dialog = wait_for(w.dialog, "the error dialog")
    end = time.time()
    message = dialog_message(w)
    path = "Z:" + folder.replace("/", "\\")
    check(any('Unable to create file "%s\\%s.jpg" (the folder does not exist; choose it again).'
              % (path, stem) in message for stem in stems("en_US.UTF-8", start, end)),
          "the dialog says: %r" % message)
    # OK (Enter, the default button): the program goes on, capture still on.
    w.focus(dialog)
    w.key("Return")
    wait_for(lambda: w.dialog() is None, "the dialog to close")
    time.sleep(0.3)
    check(w.alive(), "the program ended after OK")
    w.press_print(w.main)
    dialog = wait_for(w.dialog, "the error dialog again")
    # Cancel (Escape): exit code 0 and the tray icon leaves.
    w.focus(dialog)
    w.key("Escape")
    check(w.exit_code() == 0, "exit code after Cancel")
    wait_for(lambda: w.tray_icon() is None, "the tray icon to leave")


def case_press_under_dialog(w):
    """A press while the error dialog waits takes no screenshot and ends nothing; after OK
    the next press captures."""
    folder = failing_program(w, "gone2")
    w.press_print(w.main)
    dialog = wait_for(w.dialog, "the error dialog")
    time.sleep(0.3)
    w.press_print(dialog)  # dispatched by the dialog's own loop
    time.sleep(1.5)
    check(w.alive(), "the program ended on a press under the dialog")
    check(w.dialog() is not None, "the dialog went away")
    os.mkdir(folder)
    w.focus(w.dialog())
    w.key("Return")  # OK
    wait_for(lambda: w.dialog() is None, "the dialog to close")
    time.sleep(1.2)
    check(not [n for n in os.listdir(folder) if n.endswith(".jpg")],
          "the press under the dialog captured")
    w.press_print(w.main)
    wait_for(lambda: [n for n in os.listdir(folder) if n.endswith(".jpg")],
             "a capture after OK", timeout=30)


def case_exit_under_dialog(w):
    failing_program(w, "gone3")
    w.press_print(w.main)
    wait_for(w.dialog, "the error dialog")
    # "Выйти" from the tray while the dialog is open answers it with Cancel: exit code 0.
    icon = wait_for(w.tray_icon, "the tray icon")
    w.x("xdotool", "mousemove", str(icon[0] + icon[2] // 2), str(icon[1] + icon[3] // 2),
        "click", "3")
    menu = wait_for(w.menu, "the tray menu")
    w.x("xdotool", "mousemove", str(menu[4] + menu[2] // 2), str(menu[5] + menu[3] - 8),
        "click", "1")
    check(w.exit_code() == 0, "exit code after Выйти under the dialog")
    wait_for(lambda: w.tray_icon() is None, "the tray icon to leave")


def case_print_elsewhere(w):
    lang = "en_US.UTF-8"
    folder = new_folder(w, "elsewhere")
    w.launch(lang)
    w.choose_folder(folder)
    w.click_runp()
    other = w.start_other()
    try:
        # Print with another program in front: a screenshot all the same.
        capture(w, folder, lang, focus=other)
        check(w.x("xdotool", "getwindowfocus").strip() == str(int(other, 16)),
              "the other program lost the focus")
        # A failure there: the error dialog comes up above the other program.
        shutil.rmtree(folder)
        w.press_print(other)
        dialog = wait_for(w.dialog, "the error dialog over the other program")
        order = w.stacking()
        check(order.index(dialog) < order.index(other), "the dialog is below the other program")
        w.focus(dialog)
        w.key("Escape")
        check(w.exit_code() == 0, "exit code after Cancel")
    finally:
        w.stop_other()


def case_tray_return(w):
    w.launch("en_US.UTF-8")
    wait_for(w.tray_icon, "the tray icon")
    # The shell forgets the icon, then announces itself as a new shell: the icon is back.
    w.helper("remove")
    wait_for(lambda: w.tray_icon() is None, "the tray icon to go with the old shell")
    w.helper("broadcast")
    icon = wait_for(w.tray_icon, "the tray icon after TaskbarCreated")
    check(wait_for(lambda: tray_colours(w, icon) >= {(95, 71, 194), (255, 255, 255)},
                   "the icon's picture back in the tray"), "tray picture")
    # Announced while the icon is still listed: it stays, once.
    w.helper("broadcast")
    time.sleep(1)
    check(w.tray_icon() is not None, "the icon left after a second TaskbarCreated")
    send_wm_delete(w.display, int(w.main, 16))
    check(w.exit_code() == 0, "exit code after close")
    wait_for(lambda: w.tray_icon() is None, "the tray icon to leave")


SNIPPING_KEY = r"HKCU\Control Panel\Keyboard"
SNIPPING_VALUE = "PrintScreenKeyForSnippingEnabled"


def switch_on(w):
    """Switches capture on from the button and waits until the program says so on it: past
    that, the program has asked the shell for its notice, if it was going to. Returns the
    time of the click."""
    clicked = time.monotonic()
    w.click_runp()
    wait_for(lambda: STOP_CAPTION in (w.window_text("Tmainform") or ""),
             "the button to say capture is on", timeout=60)
    return clicked


def case_snipping_notice(w):
    try:
        # One still shown from an earlier run goes first.
        wait_for(lambda: w.balloon() is None, "an old balloon to go", timeout=120)
        # Setting on: the balloon as capture is switched on. Wine's shell shows a balloon two
        # seconds after it is asked to, later on a busy machine; how long it took here tells
        # how long the shell may take.
        w.registry("add", SNIPPING_KEY, "/v", SNIPPING_VALUE, "/t", "REG_DWORD", "/d", "1", "/f")
        w.launch("en_US.UTF-8")
        wait_for(w.tray_icon, "the tray icon", timeout=60)
        asked = switch_on(w)
        wait_for(w.balloon, "a notification balloon", timeout=120)
        took = time.monotonic() - asked
        check(w.alive(), "the program ended")
        # Not blocking: the program answers, and capture goes off again at once.
        w.click_runp()
        wait_for(lambda: START_CAPTION in (w.window_text("Tmainform") or ""),
                 "the button to say capture is off", timeout=60)
        send_wm_delete(w.display, int(w.main, 16))
        check(w.exit_code() == 0, "exit code after close")
        # The shell keeps a balloon up for ten seconds at least, also after its program ended.
        wait_for(lambda: w.balloon() is None, "the balloon to go", timeout=120)
        # Setting off: no balloon, watched for three times as long as the one above took.
        w.registry("add", SNIPPING_KEY, "/v", SNIPPING_VALUE, "/t", "REG_DWORD", "/d", "0", "/f")
        w.launch("en_US.UTF-8")
        wait_for(w.tray_icon, "the tray icon", timeout=60)
        asked = switch_on(w)
        watch = max(3 * took, 5.0)
        while time.monotonic() - asked < watch:
            check(w.balloon() is None, "a balloon with the setting off")
            time.sleep(0.1)
        send_wm_delete(w.display, int(w.main, 16))
        check(w.exit_code() == 0, "exit code after close")
    finally:
        w.registry("delete", SNIPPING_KEY, "/v", SNIPPING_VALUE, "/f")


CASES = {
    "resources": case_resources,
    "window": case_window,
    "capture_en": case_capture_en,
    "capture_ru": case_capture_ru,
    "error_dialog": case_error_dialog,
    "press_under_dialog": case_press_under_dialog,
    "exit_under_dialog": case_exit_under_dialog,
    "print_elsewhere": case_print_elsewhere,
    "tray_return": case_tray_return,
    "snipping_notice": case_snipping_notice,
}


def main():
    exe, names = sys.argv[1], sys.argv[2:] or list(CASES)
    failed = []
    with Wine(exe) as w:
        for name in names:
            began = time.monotonic()
            try:
                CASES[name](w)
                print("passed %s (%.1f s)" % (name, time.monotonic() - began), flush=True)
            except Exception as error:  # noqa: BLE001 - every failure is reported alike
                traceback.print_exc()
                print("FAILED %s: %s" % (name, error), flush=True)
                failed.append(name)
                shots = os.environ.get("GRABLET_E2E_SCREENSHOTS")
                if shots:
                    os.makedirs(shots, exist_ok=True)
                    w.x("import", "-window", "root", os.path.join(shots, name + ".png"),
                        check_rc=False)
            finally:
                w.stop_app()
    print("%d of %d cases passed" % (len(names) - len(failed), len(names)))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
