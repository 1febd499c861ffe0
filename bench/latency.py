#!/usr/bin/env python3
"""Key-down to file-complete latency and memory of the real program.

Starts the built program on a private Xvfb (with a tray host), chooses a folder through its
chooser, switches capture on, then presses Print through XTest and times each press from
the key event leaving this process to the finished file appearing in the folder (inotify:
the program publishes a file only once it is complete). Prints p50/p90, and the program's
peak RSS after start and after the captures.

  bench/latency.py [--program build/shell/qt/grablet] [--size 1920x1080] [--presses 20]
"""

import argparse
import ctypes
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
from harness import Session  # noqa: E402
from filewatch import vm_hwm_mb, wait_new_file, watch  # noqa: E402
from peers import desktop_picture  # noqa: E402

XK_Print = 0xFF61

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default=os.path.join(HERE, "..", "build", "shell", "qt", "grablet"))
    ap.add_argument("--size", default="1920x1080")
    ap.add_argument("--presses", type=int, default=20)
    args = ap.parse_args()

    with Session(os.path.abspath(args.program), screen=args.size) as s:
        picture = os.path.join(s.tmp, "desktop.png")
        desktop_picture(args.size, picture)
        s.x("display", "-window", "root", picture, check_rc=False)
        s.launch()
        rss_start = vm_hwm_mb(s.app.pid)
        folder = os.path.join(s.tmp, "shots")
        os.mkdir(folder)
        s.choose_folder(folder)
        s.click_runp()
        time.sleep(0.5)

        fd = watch(folder)
        dpy = x11.XOpenDisplay(s.display.encode())
        keycode = x11.XKeysymToKeycode(dpy, XK_Print)
        latencies, first_bytes = [], 0
        for _ in range(args.presses):
            start = time.perf_counter()
            xtst.XTestFakeKeyEvent(dpy, keycode, 1, 0)
            x11.XFlush(dpy)
            done, name = wait_new_file(fd)
            latencies.append((done - start) * 1000)
            first_bytes = first_bytes or os.path.getsize(os.path.join(folder, name))
            xtst.XTestFakeKeyEvent(dpy, keycode, 0, 0)
            x11.XFlush(dpy)
            time.sleep(1.15)  # the one-second pause after each capture
        rss_end = vm_hwm_mb(s.app.pid)
        os.close(fd)
        files = len(os.listdir(folder))

    latencies.sort()
    p90 = latencies[max(0, int(round(0.9 * len(latencies))) - 1)]
    print(f"{args.size}: key-down to file complete over {len(latencies)} presses: "
          f"p50 {statistics.median(latencies):.1f} ms, p90 {p90:.1f} ms, "
          f"min {latencies[0]:.1f} ms, max {latencies[-1]:.1f} ms; files {files}, "
          f"first file {first_bytes} bytes")
    print(f"peak RSS: {rss_start:.1f} MB after start, {rss_end:.1f} MB after the captures")
    print(f"ours {args.size} {statistics.median(latencies):.1f} {first_bytes} {rss_end:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
