#!/usr/bin/env python3
"""Press soak: many single Print presses against the real program, each from a device kept
open (X11: XTest on one kept connection; sway: a kept virtual keyboard), so no process is
started per press. Every press must give exactly one file, each file a complete JPEG (djpeg),
removed once checked; the program's resident memory, open descriptors and threads are read
after every press. Prints the first 50 presses' figures against the last 50's and exits
non-zero when a press gave no file or two, a file was broken, or the figures grew (more than
1 MB, any descriptor, any thread).

  bench/press-soak.py x11 [--program build/shell/qt/grablet] [--presses 1000]
  bench/press-soak.py sway [--program ...] [--presses 300]     (as root: the session runs as
                                                                 user 65534 in namespaces)
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wayland"))

PAUSE = 1.0  # the program rests a second after each file
MARGIN = 0.08  # past the pause, so the next press is one of its own
WINDOW = 50


def figures(pid):
    with open(f"/proc/{pid}/status") as f:
        fields = dict(line.split(":", 1) for line in f)
    rss_mb = int(fields["VmRSS"].split()[0]) / 1024
    threads = int(fields["Threads"])
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    return rss_mb, fds, threads


def files_in(folder):
    return sorted(n for n in os.listdir(folder) if n.endswith(".jpg"))


def soak(press, folder, pid, presses):
    """Presses `presses` times; returns the per-press figures. Raises on a wrong count."""
    samples = []
    broken = []
    for i in range(presses):
        start = time.monotonic()
        press()
        deadline = start + 10
        while not files_in(folder):
            if time.monotonic() > deadline:
                raise SystemExit("press %d gave no file within 10 s" % (i + 1))
            time.sleep(0.002)
        appeared = time.monotonic()
        time.sleep(max(0.0, appeared + PAUSE + MARGIN - time.monotonic()))
        names = files_in(folder)
        if len(names) != 1:
            raise SystemExit("press %d gave %d files: %r" % (i + 1, len(names), names))
        path = os.path.join(folder, names[0])
        if subprocess.run(["djpeg", "-outfile", os.devnull, path],
                          capture_output=True).returncode != 0:
            broken.append(names[0])
        os.unlink(path)
        samples.append(figures(pid))
    if broken:
        raise SystemExit("%d files were not complete JPEGs: %r" % (len(broken), broken[:5]))
    return samples


def report(what, samples):
    first, last = samples[:WINDOW], samples[-WINDOW:]
    rss = (statistics.mean(s[0] for s in first), statistics.mean(s[0] for s in last))
    fds = (max(s[1] for s in first), max(s[1] for s in last))
    threads = (max(s[2] for s in first), max(s[2] for s in last))
    print("%s: %d presses, %d files, all complete JPEGs" % (what, len(samples), len(samples)))
    print("  RSS first %d %.2f MB, last %d %.2f MB (%+.2f MB)"
          % (WINDOW, rss[0], WINDOW, rss[1], rss[1] - rss[0]))
    print("  descriptors %d then %d; threads %d then %d" % (*fds, *threads))
    grew = rss[1] - rss[0] > 1.0 or fds[1] > fds[0] or threads[1] > threads[0]
    if grew:
        raise SystemExit("the figures grew")


def run_x11(program, presses):
    from Xlib import XK, X, display  # python3-xlib
    from Xlib.ext import xtest
    from harness import Session

    with Session(program, screen="1920x1080") as s:
        s.launch()
        folder = os.path.join(s.tmp, "shots")
        os.mkdir(folder)
        s.choose_folder(folder)
        s.click_runp()
        kept = display.Display(s.display)
        code = kept.keysym_to_keycode(XK.string_to_keysym("Print"))

        def press():
            xtest.fake_input(kept, X.KeyPress, code)
            kept.sync()
            time.sleep(0.03)
            xtest.fake_input(kept, X.KeyRelease, code)
            kept.sync()

        samples = soak(press, folder, s.app.pid, presses)
        kept.close()
        check_alive = s.alive()
    if not check_alive:
        raise SystemExit("the program ended")
    report("X11 (XTest, 1920x1080)", samples)


def inside_sway(program, presses):
    from sway_e2e import SHOTS, SwaySession
    from virtual_keyboard import VirtualKeyboard

    os.chdir("/tmp")
    with SwaySession(program) as s:
        pid = s.armed()
        for name in files_in(SHOTS):
            os.unlink(os.path.join(SHOTS, name))
        keyboard = VirtualKeyboard(s.env())
        time.sleep(0.5)
        samples = soak(keyboard.press_print, SHOTS, pid, presses)
        keyboard.close()
    report("sway direct route (kept virtual keyboard)", samples)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--inside-sway":
        inside_sway(sys.argv[2], int(sys.argv[3]))
        return
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("desktop", choices=("x11", "sway"))
    ap.add_argument("--program", default=os.path.join(HERE, "..", "build", "shell", "qt",
                                                      "grablet"))
    ap.add_argument("--presses", type=int)
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    if args.desktop == "x11":
        run_x11(program, args.presses or 1000)
        return
    import sway_e2e

    argv, env = sway_e2e.in_namespaces(__file__, "--inside-sway", program,
                                       str(args.presses or 300))
    sys.exit(subprocess.run(argv, env=env).returncode)


if __name__ == "__main__":
    main()
