#!/usr/bin/env python3
"""The wlroots direct screen copy (WlrScreencopySource, kept connection and buffer) against
`grim -t ppm - | cjpeg -quality 75` as whole processes, in one headless sway session, at
1280x720 and 1920x1080; then the wake-ups of a process holding an armed source.

Usage: bench/wlr-screencopy.py [BUILD_DIR] [--rounds N] [--idle SECONDS]
(BUILD_DIR holds tests/platform/wayland/wlr_grab_probe; default build-wlr, then build.)
As root, sway runs as user 65534 (it refuses root); every process is stopped by its PID."""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from harness import stop_processes  # noqa: E402

UID = 65534
SIZES = ((1280, 720), (1920, 1080))
GRABS_PER_ROUND = 20
# Grabs at random moments (up to this many ms apart), as key presses come: the compositor
# copies at its next frame, so back-to-back grabs would each wait a whole frame.
GAP_MS = 50
PIPES_PER_ROUND = 5


def percentiles(values):
    ordered = sorted(values)
    q = statistics.quantiles(ordered, n=10, method="inclusive")
    return statistics.median(ordered), q[8], len(ordered)


class Sway:
    def __init__(self, width, height):
        self.dir = tempfile.mkdtemp(prefix="grablet-wlr-bench-")
        self.run = os.path.join(self.dir, "run")
        home = os.path.join(self.dir, "home")
        os.makedirs(os.path.join(home, ".config", "sway"))
        os.mkdir(self.run, 0o700)
        config = os.path.join(home, ".config", "sway", "config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 mode %dx%d position 0 0\nxwayland disable\n"
                    "default_border none\nfor_window [app_id=\".*\"] fullscreen enable\n"
                    % (width, height))
        root = os.geteuid() == 0
        if root:
            for path, _, _ in os.walk(self.dir):
                os.chown(path, UID, UID)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                    "HOME": home, "XDG_RUNTIME_DIR": self.run}
        drop = ["setpriv", "--reuid=%d" % UID, "--regid=%d" % UID, "--clear-groups"] if root else []
        self.procs = []
        self.log = open(os.path.join(self.dir, "sway.log"), "w")
        self.sway = self.start(drop + ["sway", "-c", config],
                               {"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                                "WLR_LIBINPUT_NO_DEVICES": "1"})
        deadline = time.monotonic() + 20
        self.display = self.ipc = None
        while not (self.display and self.ipc):
            if time.monotonic() > deadline or self.sway.poll() is not None:
                raise SystemExit("sway did not start; see " + self.log.name)
            for name in os.listdir(self.run):
                if name.startswith("wayland-") and not name.endswith(".lock"):
                    self.display = os.path.join(self.run, name)
                if name.startswith("sway-ipc."):
                    self.ipc = os.path.join(self.run, name)
            time.sleep(0.02)
        self.env["WAYLAND_DISPLAY"] = self.display
        while subprocess.run(["swaymsg", "-s", self.ipc, "-t", "get_version"], env=self.env,
                             capture_output=True).returncode != 0:
            time.sleep(0.02)

    def start(self, argv, extra=None, **kw):
        env = dict(self.env)
        env.update(extra or {})
        kw.setdefault("stdout", self.log)
        proc = subprocess.Popen(argv, env=env, stderr=self.log, stdin=subprocess.DEVNULL, **kw)
        self.procs.append(proc)
        return proc

    def swaymsg(self, *args):
        subprocess.run(["swaymsg", "-s", self.ipc] + list(args), env=self.env, check=True,
                       capture_output=True)

    def stop(self):
        stop_processes(self.procs)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def grim_cjpeg(env):
    """One `grim -t ppm - | cjpeg -quality 75` as a shell would run it; ms."""
    t0 = time.perf_counter()
    grim = subprocess.Popen(["grim", "-t", "ppm", "-"], env=env, stdout=subprocess.PIPE)
    cjpeg = subprocess.Popen(["cjpeg", "-quality", "75"], stdin=grim.stdout,
                             stdout=subprocess.DEVNULL)
    grim.stdout.close()
    if cjpeg.wait() != 0 or grim.wait() != 0:
        raise SystemExit("grim | cjpeg failed")
    return (time.perf_counter() - t0) * 1000


def switches(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?")
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--idle", type=float, default=60)
    parser.add_argument("--ext", action="store_true",
                        help="the ext-image-copy-capture source (sway 1.11+) in place of wlroots'")
    args = parser.parse_args()
    builds = [args.build] if args.build else [os.path.join(HERE, "..", "build-wlr"),
                                               os.path.join(HERE, "..", "build")]
    probe = next((os.path.join(b, "tests/platform/wayland/wlr_grab_probe") for b in builds
                  if os.path.exists(os.path.join(b, "tests/platform/wayland/wlr_grab_probe"))),
                 None)
    if probe is None:
        raise SystemExit("no wlr_grab_probe in %s (build the tests first)" % " or ".join(builds))
    probe = [probe, "--ext"] if args.ext else [probe]

    sway = Sway(*SIZES[0])
    try:
        # foot 1.22 (Debian sid) calls its colour section colors-dark.
        version = subprocess.run(["foot", "--version"], capture_output=True, text=True).stdout
        m = re.search(r"version: (\d+)\.(\d+)", version)
        colours = "colors-dark" if m and (int(m.group(1)), int(m.group(2))) >= (1, 22) else "colors"
        sway.start(["foot", "--app-id=red", "-o", colours + ".background=ff0000", "-o",
                    colours + ".foreground=2080ff", "sh", "-c",
                    'printf "\\033[?25l"; for i in $(seq 40); do printf "Grablet %s " $i; done;'
                    " exec sleep 3600"])
        time.sleep(1.5)
        print("p50 / p90 in ms (n); direct = in-process grab, source and buffer kept; "
              "headless outputs at 60 Hz")
        for width, height in SIZES:
            sway.swaymsg("output", "HEADLESS-1", "mode", "%dx%d" % (width, height))
            time.sleep(0.5)
            grab, encode, both, pipe = [], [], [], []
            for _ in range(args.rounds):
                out = subprocess.run(probe + [sway.display, "grab", str(GRABS_PER_ROUND), str(GAP_MS)],
                                     env=sway.env, capture_output=True, text=True, check=True)
                for line in out.stdout.split("\n"):
                    if line:
                        g, e = map(float, line.split())
                        grab.append(g)
                        encode.append(e)
                        both.append(g + e)
                for _ in range(PIPES_PER_ROUND):
                    pipe.append(grim_cjpeg(sway.env))
            rows = (("direct grab", grab), ("direct grab + JPEG encode", both),
                    ("grim -t ppm - | cjpeg -quality 75", pipe))
            for name, values in rows:
                p50, p90, n = percentiles(values)
                print("%dx%d  %-36s %8.2f / %8.2f  (%d)" % (width, height, name, p50, p90, n))
            print("%dx%d  direct grab p50 / grim|cjpeg p50: %.3f; grab + encode: %.2f"
                  % (width, height, percentiles(grab)[0] / percentiles(pipe)[0],
                     percentiles(both)[0] / percentiles(pipe)[0]))

        holder = sway.start(probe + [sway.display, "hold"], stdout=subprocess.PIPE, text=True)
        if holder.stdout.readline().strip() != "armed":
            raise SystemExit("the probe did not arm")
        time.sleep(1)
        s0, c0, w0 = switches(holder.pid), cpu_ticks(holder.pid), cpu_ticks(sway.sway.pid)
        time.sleep(args.idle)
        s1, c1, w1 = switches(holder.pid), cpu_ticks(holder.pid), cpu_ticks(sway.sway.pid)
        hz = os.sysconf("SC_CLK_TCK")
        print("armed source held %.0f s: %d wake-ups (context switches, all threads), "
              "%.0f ms CPU; sway %.0f ms CPU"
              % (args.idle, s1 - s0, (c1 - c0) * 1000 / hz, (w1 - w0) * 1000 / hz))
        holder.send_signal(signal.SIGTERM)
    finally:
        sway.stop()


if __name__ == "__main__":
    main()
