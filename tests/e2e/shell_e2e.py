#!/usr/bin/env python3
"""End-to-end cases of the desktop program. Usage: shell_e2e.py PROGRAM CASE"""
import glob
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import FAKETIME_LIB, MAIN_TITLE, Session, check, run, wait_for  # noqa: E402
from window_layout import MAIN_CLIENT  # noqa: E402

# A pinned clock and a locale with a known short date: files are named 07.03.2026-210504.jpg
# for the first second.
PINNED = {
    "LC_ALL": "", "LANG": "C.UTF-8",
    "LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@2026-03-07 21:05:04",
    "FAKETIME_DONT_FAKE_MONOTONIC": "1", "DONT_FAKE_MONOTONIC": "1",
}
NAME = re.compile(r"^07\.03\.2026-2105\d\d(-\d+)?\.jpg$")


def jpegs(folder):
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "*.jpg")))


def wait_files(folder, count, what):
    return wait_for(lambda: len(jpegs(folder)) >= count and jpegs(folder), what)


def stays(probe, seconds=0.6):
    """True when `probe` holds over the whole period (used for "nothing happens")."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            return False
        time.sleep(0.05)
    return True


def case_window(program, shots):
    with Session(program, screenshots=shots) as s:
        main = s.launch()
        x, y, w, h = s.geometry(main)
        check((w, h) == MAIN_CLIENT, "client area %dx%d" % (w, h))
        check((x + w // 2, y + h // 2) in [(512, 384), (511, 383), (512, 383), (511, 384)],
              "window not centred: %d,%d" % (x, y))
        hints = s.x("xprop", "-id", main, "WM_NORMAL_HINTS")
        size = "%d by %d" % MAIN_CLIENT
        check("minimum size: " + size in hints and "maximum size: " + size in hints,
              "size not fixed: " + hints)
        name = s.x("xprop", "-id", main, "_NET_WM_NAME")
        check('"%s"' % MAIN_TITLE in name, "title: " + name)
        check("Список скриншотов" not in s.tree(), "the list window has a native window")
        icon = wait_for(s.tray_icon, "the tray icon")
        check(icon[2] >= 16 and icon[3] >= 16, "tray icon too small: %r" % (icon,))
        s.screenshot("main-window.png", main)
        # Tab order: diradd -> selectdir -> runp. Space on the focused button acts on it;
        # from runp it switches capture on, which a Print press then shows.
        folder = os.path.join(s.tmp, "shots")
        os.mkdir(folder)
        s.choose_folder(folder)
        # No window manager runs here (a kiosk, a bare X session): nobody but the program
        # gives the keyboard back to its window when the chooser closes.
        wait_for(lambda: s.has_focus(main), "the keyboard focus back on the main window")
        s.click(main, 14 + 2 + 8 + 50, 32 + 16 + 8 + 10)  # into diradd
        s.key("Tab", "Tab", "space")
        s.press_print()
        wait_files(folder, 1, "a capture after Tab, Tab, Space")


def case_capture(program, shots):
    with Session(program, env=PINNED, screenshots=shots) as s:
        s.launch(s.make_locale("ru_RU"))
        folder = os.path.join(s.tmp, "screen shots")
        os.mkdir(folder)
        s.choose_folder(folder)
        s.press_print()
        check(stays(lambda: not jpegs(folder)), "a file was written while capture was off")
        s.click_runp()
        s.press_print()
        files = wait_files(folder, 1, "the first screenshot")
        check(stays(lambda: len(jpegs(folder)) == 1, 1.3), "one press gave %r" % jpegs(folder))
        check(NAME.match(files[0]), "file name " + files[0])
        with open(os.path.join(folder, files[0]), "rb") as f:
            data = f.read()
        check(data[:2] == b"\xff\xd8" and data[-2:] == b"\xff\xd9", "not a JPEG")
        # Held for 2.5 s: captures at about 0, 1 and 2 s.
        before = len(jpegs(folder))
        s.press_print(hold=2.5)
        time.sleep(1.2)
        held = len(jpegs(folder)) - before
        check(2 <= held <= 4, "holding Print gave %d files" % held)
        check(all(NAME.match(n) for n in jpegs(folder)), "names %r" % jpegs(folder))
        s.click_runp()
        count = len(jpegs(folder))
        s.press_print()
        check(stays(lambda: len(jpegs(folder)) == count, 1.2), "a file after stopping")
        s.send_close(s.main)
        check(s.exit_code() == 0, "exit code after close")


def open_menu(s):
    x, y, w, h = wait_for(s.tray_icon, "the tray icon")
    s.x("xdotool", "mousemove", str(x + w // 2), str(y + h // 2))
    s.x("xdotool", "mousedown", "3")
    check(stays(lambda: not s.popups(), 0.5), "the menu opened on the press")
    s.x("xdotool", "mouseup", "3")
    return wait_for(s.popups, "the menu after the release")[0][0]


def case_tray(program, shots):
    with Session(program, env=PINNED, screenshots=shots) as s:
        main = s.launch()
        folder = os.path.join(s.tmp, "shots")
        os.mkdir(folder)
        s.choose_folder(folder)
        # Left click and double click do nothing.
        x, y, w, h = wait_for(s.tray_icon, "the tray icon")
        s.x("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2", "1")
        check(stays(lambda: not s.popups()), "a left click opened something")
        menu = open_menu(s)
        s.screenshot("tray-menu.png")
        mx, my, mw, mh = s.geometry(menu)
        # First item: "Запустить" switches capture on.
        s.x("xdotool", "mousemove", str(mx + 30), str(my + 10), "click", "1")
        wait_for(lambda: not s.popups(), "the menu to close")
        s.press_print()
        wait_files(folder, 1, "a capture switched on from the menu")
        # Alt+F4 is only written beside "Выйти": on the main window it must not end the
        # program (no window manager runs here to turn it into a close).
        s.x("xdotool", "windowfocus", "--sync", main)
        s.key("alt+F4")
        check(stays(s.alive, 0.5), "Alt+F4 ended the program")
        # "Выйти", the last item, ends the program with capture on; the icon leaves the tray.
        choose_exit(s)
        check(s.exit_code() == 0, "exit code after Выйти")
        check(s.tray_icon() is None, "the icon stayed in the tray")


def failing_session(program, shots):
    s = Session(program, screenshots=shots)
    s.__enter__()
    s.launch()
    folder = os.path.join(s.tmp, "gone")
    os.mkdir(folder)
    s.choose_folder(folder)
    os.rmdir(folder)
    s.click_runp()
    return s, folder


def wait_dialog(s):
    return wait_for(s.dialogs, "the error dialog")[0]


def case_error_ok_cancel(program, shots):
    s, folder = failing_session(program, shots)
    try:
        s.press_print()
        dialog = wait_dialog(s)
        s.screenshot("error-dialog.png")
        check(stays(lambda: len(s.dialogs()) == 1, 0.5), "more than one dialog")
        err = s.stderr()
        check('TApplication.HandleException Unable to create file "%s/' % folder in err,
              "diagnostic line: " + err)
        s.x("xdotool", "windowfocus", "--sync", dialog[0])
        s.key("Return")  # OK
        wait_for(lambda: not s.dialogs(), "the dialog to close after OK")
        check(s.alive(), "the program ended after OK")
        # Capture stayed on: the next press fails again and shows the dialog again.
        s.press_print()
        dialog = wait_dialog(s)
        s.x("xdotool", "windowfocus", "--sync", dialog[0])
        s.key("Escape")  # Cancel
        check(s.exit_code() == 0, "exit code after Cancel")
        check(s.tray_icon() is None, "the icon stayed in the tray")
    finally:
        s.__exit__(None, None, None)


def case_error_close_box(program, shots):
    s, folder = failing_session(program, shots)
    try:
        s.press_print()
        dialog = wait_dialog(s)
        s.send_close(dialog[0])  # the dialog's close box counts as Cancel
        check(s.exit_code() == 0, "exit code after closing the dialog")
        check(s.tray_icon() is None, "the icon stayed in the tray")
    finally:
        s.__exit__(None, None, None)


def case_press_under_dialog(program, shots):
    """A press while the error dialog waits for its answer takes no screenshot and ends
    nothing: it says so and brings the dialog forward; after OK the next press captures."""
    s, folder = failing_session(program, shots)
    try:
        s.press_print()
        dialog = wait_dialog(s)
        s.press_print()  # dispatched by the dialog's own loop
        wait_for(lambda: "Print was not taken: the error message is still open" in s.stderr(),
                 "the press under the dialog to be answered")
        check(s.alive(), "the program ended on a press under the dialog")
        check(len(s.dialogs()) == 1, "dialogs: %r" % s.dialogs())
        check("another exception" not in s.stderr(), "stderr: " + s.stderr())
        os.mkdir(folder)
        s.x("xdotool", "windowfocus", "--sync", dialog[0])
        s.key("Return")  # OK
        wait_for(lambda: not s.dialogs(), "the dialog to close after OK")
        check(stays(lambda: not jpegs(folder), 1.2), "the press under the dialog captured")
        s.press_print()
        wait_files(folder, 1, "a capture after OK")
    finally:
        s.__exit__(None, None, None)


def choose_exit(s):
    menu = open_menu(s)
    mx, my, mw, mh = s.geometry(menu)
    s.x("xdotool", "mousemove", str(mx + 30), str(my + mh - 10), "click", "1")


def case_exit_under_dialog(program, shots):
    s, folder = failing_session(program, shots)
    try:
        s.press_print()
        wait_dialog(s)
        choose_exit(s)  # the tray stays usable under the dialog; the dialog ends as Cancel
        check(s.exit_code() == 0, "exit code after Выйти under the error dialog")
    finally:
        s.__exit__(None, None, None)


def case_exit_under_chooser(program, shots):
    with Session(program, screenshots=shots) as s:
        s.launch()
        s.click_selectdir()
        wait_for(lambda: any(w[1] == "Select Directory" for w in s.top_windows()),
                 "the folder chooser")
        choose_exit(s)
        check(s.exit_code() == 0, "exit code after Выйти under the folder chooser")


def case_close(program, shots):
    with Session(program, screenshots=shots) as s:
        main = s.launch()
        s.click_runp()  # capture on: closing still ends the program
        s.send_close(main)
        check(s.exit_code() == 0, "exit code after close")
        check(s.tray_icon() is None, "the icon stayed in the tray")


def case_late_tray(program, shots):
    with Session(program, tray=False, screenshots=shots) as s:
        s.launch()
        check(not any(w[2] <= 22 and w[3] <= 22 for w in s.top_windows()),
              "a stray icon window without a tray host")
        s.start_tray()
        wait_for(s.tray_icon, "the icon once a tray host runs")


def case_folder_removed(program, shots):
    """A folder whose name holds spaces, a quote and a leading "-" takes captures like any
    other; once it is removed while capture is on, a press reports it and creates nothing.
    (Qt's chooser reads typed double quotes as a list of names, so they are left to the
    file output's own tests.)"""
    with Session(program, screenshots=shots) as s:
        s.launch()
        folder = os.path.join(s.tmp, "-odd 'quoted' dir")
        os.mkdir(folder)
        s.choose_folder(folder)
        s.click_runp()
        s.press_print()
        files = wait_files(folder, 1, "a capture into the odd folder")
        for name in files:
            os.unlink(os.path.join(folder, name))
        os.rmdir(folder)
        time.sleep(1.1)  # the pause after the capture
        s.press_print()
        dialog = wait_dialog(s)
        check('Unable to create file "%s/' % folder in s.stderr(), "diagnostic: " + s.stderr())
        check(not os.path.exists(folder), "the removed folder was made again")
        s.x("xdotool", "windowfocus", "--sync", dialog[0])
        s.key("Escape")
        check(s.exit_code() == 0, "exit code after Cancel")


def case_x_server_killed(program, shots):
    """The X server going away ends the program cleanly: no hang, no crash signal."""
    with Session(program, screenshots=shots) as s:
        s.launch()
        s.click_runp()
        xvfb = s.procs[0]
        xvfb.kill()
        xvfb.wait()
        code = s.exit_code(timeout=15)
        check(code is not None and code >= 0, "ended by a signal: %r" % code)


def case_stale_wayland_display(program, shots):
    """A WAYLAND_DISPLAY nobody answers on (a terminal multiplexer, a profile) beside a real X
    server: the X server's screen and its Print key, as in a plain X11 session."""
    stale = {"WAYLAND_DISPLAY": "wayland-dead", "XDG_SESSION_TYPE": "wayland"}
    with Session(program, env=stale, screenshots=shots) as s:
        s.launch()
        check("screen copy from the X server" in s.stderr(), "stderr: %r" % s.stderr())
        folder = os.path.join(s.tmp, "shots")
        os.mkdir(folder)
        s.choose_folder(folder)
        s.click_runp()
        s.press_print()
        wait_files(folder, 1, "a capture on Print")
        s.send_close(s.main)
        check(s.exit_code() == 0, "exit code after close")


def case_qt_options(program, shots):
    """The restart command an X11 session manager runs, with Qt's other standard options: Qt
    takes them, and the program comes up on the display -display names (DISPLAY is not set).
    An option that neither Grablet nor Qt knows, or one of Qt's without its value, is an
    error."""
    with Session(program, screenshots=shots) as s:
        s.launch(args=["-session", "1a2b3c4d5e6f-1_7a8b", "-display", s.display,
                       "-platform", "xcb", "-style", "Fusion"], env={"DISPLAY": None})
        check("screen copy from the X server" in s.stderr(), "stderr: %r" % s.stderr())
        s.send_close(s.main)
        check(s.exit_code() == 0, "exit code after close")
    for args, said in ((["--bogus"], "grablet: unknown option '--bogus'"),
                       (["-style"], "grablet: option '-style' needs a value")):
        result = subprocess.run([program, *args], capture_output=True, text=True, timeout=20)
        check(result.returncode == 2, "%s: exit code %d" % (args, result.returncode))
        check(result.stderr.splitlines()[:1] == [said], "%s: stderr %r" % (args, result.stderr))


def processes_carrying(entry):
    """PIDs of the processes whose environment holds `entry`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if entry.encode() in f.read().split(b"\0"):
                    found.append(pid)
        except OSError:
            pass
    return found


def case_bus_address_starts_nothing(program, shots):
    """A DBUS_SESSION_BUS_ADDRESS that would start a process (a bus of its own through
    dbus-launch, or a program the address names) and no user bus: the program runs without a
    session bus and starts nothing."""
    with Session(program, screenshots=shots) as s:
        ran = os.path.join(s.tmp, "ran")
        spawned = os.path.join(s.tmp, "program")
        with open(spawned, "w") as f:
            f.write("#!/bin/sh\n: > '%s'\n" % ran)
        os.chmod(spawned, 0o700)
        # Only a tag for what the program leaves behind; the program never reads it.
        tag = ("GRABLET_E2E_TAG", str(os.getpid()))
        for address in ("autolaunch:", "unixexec:path=" + spawned):
            s.launch(env={"DBUS_SESSION_BUS_ADDRESS": address, tag[0]: tag[1]})
            s.send_close(s.main)
            check(s.exit_code() == 0, address + ": exit code after close")
            check(not os.path.exists(ran), address + ": the address's program ran")
            left = processes_carrying("=".join(tag))
            check(left == [], address + ": left running: %r" % left)


def case_no_display(program, shots):
    with tempfile.TemporaryDirectory() as runtime:
        # A socket file its compositor left behind: nobody listens on it any more.
        left = socket.socket(socket.AF_UNIX)
        left.bind(os.path.join(runtime, "wayland-left"))
        left.close()
        for display, wayland in ((None, None), (":4095", None), (None, "wayland-dead"),
                                 (None, "wayland-left")):
            env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env["XDG_RUNTIME_DIR"] = runtime
            if display:
                env["DISPLAY"] = display
            if wayland:
                env["WAYLAND_DISPLAY"] = wayland
            result = subprocess.run([program], env=env, capture_output=True, text=True,
                                    timeout=20)
            row = "DISPLAY=%s WAYLAND_DISPLAY=%s: " % (display, wayland)
            check(result.returncode == 1, row + "exit code %d" % result.returncode)
            lines = result.stderr.splitlines()
            check(len(lines) == 1 and "cannot open the X display" in lines[0],
                  row + "stderr: %r" % result.stderr)
            if wayland:
                check("no Wayland compositor answers" in lines[0], row + lines[0])


if __name__ == "__main__":
    run({name[5:]: fn for name, fn in globals().items() if name.startswith("case_")})
