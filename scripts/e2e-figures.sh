#!/bin/bash
# Start-up figures of the built program under Xvfb with trayer: time from launch to the
# main window being mapped, and peak RSS after start. Not a test; prints the figures.
#   scripts/e2e-figures.sh [PROGRAM] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$here/build/shell/qt/grablet}"
runs="${2:-10}"
exec python3 - "$here/tests/e2e" "$program" "$runs" <<'PY'
import ctypes, os, statistics, sys, time
sys.path.insert(0, sys.argv[1])
from harness import Session

program, runs = sys.argv[2], int(sys.argv[3])


class MapEvent(ctypes.Structure):  # XMapEvent, padded to an XEvent
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int),
                ("pad", ctypes.c_long * 24)]


class Attributes(ctypes.Structure):  # the leading fields of XWindowAttributes
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("pad", ctypes.c_long * 32)]


x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(MapEvent)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

times, rss = [], []
with Session(program) as s:
    dpy = x11.XOpenDisplay(s.display.encode())
    x11.XSelectInput(dpy, x11.XDefaultRootWindow(dpy), 1 << 19)  # SubstructureNotify
    x11.XSync(dpy, 1)
    for _ in range(runs):
        start = time.monotonic()
        s.launch(wait=False)
        event, attrs = MapEvent(), Attributes()
        while True:
            x11.XNextEvent(dpy, ctypes.byref(event))
            if event.type == 19 and x11.XGetWindowAttributes(dpy, event.window, ctypes.byref(attrs)) \
                    and (attrs.width, attrs.height) == (321, 161):
                break
        times.append((time.monotonic() - start) * 1000)
        time.sleep(0.3)
        with open("/proc/%d/status" % s.app.pid) as f:
            rss.append(next(int(l.split()[1]) for l in f if l.startswith("VmHWM")) / 1024)
        s.send_close("0x%x" % event.window)
        s.exit_code()
        x11.XSync(dpy, 1)
print("launch to mapped window: median %.0f ms, min %.0f ms, max %.0f ms (%d runs)"
      % (statistics.median(times), min(times), max(times), runs))
print("peak RSS after start: median %.1f MB" % statistics.median(rss))
PY
