#!/usr/bin/env python3
"""Print-to-file latency, idle cost and memory of the real program in a headless Wayland
session (the sway session of tests/wayland/sway_e2e.py: sway with XWayland, the screenshot
portal with its wlroots backend, PipeWire).

For each output size the program is started, its folder chosen and capture switched on;
then Print goes in through the compositor and each press is timed from just before it to the
finished file appearing in the folder (inotify: the program publishes a file only once it is
complete). Presses come two ways, taking turns: wtype (a process, a new keyboard and keymap
per key) and a keyboard kept open, as a real one is (bench/virtual_keyboard.py). This is the
whole route a person's key takes: sway runs the binding, says so on its IPC socket (which the
program listens to on sway) and starts `grablet --capture`, which hands the press to the
running program over the session bus (paired away when sway's word came first); the program
copies the screen (direct route) or asks the portal, whose backend runs grim and writes a PNG
that the program reads, and encodes it. The `grablet --capture` process alone is timed too.
Beside it, on the same session:
  grim FILE.png                      the whole process the portal's backend runs per picture
  grim -t ppm - | cjpeg -quality 75  the screen read plus the same library's baseline
                                     quality-75 encoder: the floor of a JPEG on this
                                     compositor (Debian's grim is built without JPEG output)
With --idle SECONDS (first size only) the armed program's CPU time and wake-ups (voluntary
and involuntary context switches of all its threads) over that time, and the compositor's and
XWayland's CPU time beside it. Peak RSS (VmHWM) after start and after the presses.

  bench/wayland-latency.py [--program build/shell/qt/grablet] [--presses 15] [--idle 60]
                           [--routes direct,portal]
                           [--sizes 1280x720,1920x1080]
Runs as root (the session runs as user 65534 in private namespaces)."""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wayland"))
import sway_e2e  # noqa: E402
from sway_e2e import SHOTS, SwaySession  # noqa: E402
from filewatch import vm_hwm_mb, wait_new_file, watch  # noqa: E402
from virtual_keyboard import VirtualKeyboard  # noqa: E402

PAUSE = 1.2  # the program rests a second after each file, with the key read again after it


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, all threads


def switches(pid):
    """Context switches (voluntary and not) of each of the process's threads, by thread."""
    found = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                found[task] = sum(int(line.split()[1]) for line in f
                                  if line.startswith(("voluntary_ctxt", "nonvoluntary_ctxt")))
        except FileNotFoundError:
            pass
    return found


def pid_of(command):
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/comm" % entry) as f:
                    if f.read().strip() == command:
                        return int(entry)
            except OSError:
                pass
    return None


def timed(run, count):
    samples = []
    for _ in range(count):
        start = time.perf_counter()
        run()
        samples.append((time.perf_counter() - start) * 1000)
    return samples


def inside(program, width, height, presses, idle, route):
    """One session at one size, as the unprivileged user; prints its figures as JSON."""
    os.chdir("/tmp")
    out = {"size": "%dx%d" % (width, height), "route": route}
    try:
        figures(SwaySession(program, primary=(width, height)), out, presses, idle, route)
    except Exception:
        sway_e2e.print_logs()
        raise
    print(json.dumps(out))


def figures(session, out, presses, idle, route):
    with session as s:
        pid = s.armed(portal_route=route == "portal")
        out["rss_start_mb"] = vm_hwm_mb(pid)
        fd = watch(SHOTS)
        keyboard = VirtualKeyboard(s.env())
        time.sleep(0.5)  # XWayland's clients take in the new keyboard's map
        # Press by press, the two ways of pressing take turns, so that both meet the same
        # machine.
        out["program_ms"], out["program_kept_ms"] = [], []
        for _ in range(presses):
            for press, samples in ((s.press_print, out["program_ms"]),
                                   (keyboard.press_print, out["program_kept_ms"])):
                start = time.perf_counter()
                press()
                done, _ = wait_new_file(fd, timeout=10.0)
                samples.append((done - start) * 1000)
                # The pause after a file, and the binding's own call to the program.
                time.sleep(max(0.0, done + PAUSE - time.perf_counter()))
        keyboard.close()
        # The part of that spent in the command sway's binding runs.
        samples = []
        for _ in range(presses):
            start = time.perf_counter()
            subprocess.run([s.program, "--capture"], env=s.env(), check=True)
            samples.append((time.perf_counter() - start) * 1000)
            time.sleep(max(0.0, wait_new_file(fd, timeout=10.0)[0] + PAUSE - time.perf_counter()))
        os.close(fd)
        out["client_ms"] = samples
        out["rss_after_mb"] = vm_hwm_mb(pid)
        env = s.env()
        out["grim_png_ms"] = timed(lambda: subprocess.run(
            ["grim", "-o", "HEADLESS-1", "/tmp/grim.png"], env=env, check=True), presses)

        def grim_cjpeg():
            grim = subprocess.Popen(["grim", "-o", "HEADLESS-1", "-t", "ppm", "-"], env=env,
                                    stdout=subprocess.PIPE)
            subprocess.run(["cjpeg", "-quality", "75", "-outfile", "/tmp/cjpeg.jpg"],
                           stdin=grim.stdout, check=True)
            grim.stdout.close()
            grim.wait()

        out["grim_cjpeg_ms"] = timed(grim_cjpeg, presses)
        if idle:
            time.sleep(2)  # the last capture's after-effects
            others = {"sway": s.sway.pid, "Xwayland": pid_of("Xwayland")}
            t0, w0 = cpu_ticks(pid), switches(pid)
            o0 = {k: cpu_ticks(v) for k, v in others.items() if v}
            time.sleep(idle)
            hz = os.sysconf("SC_CLK_TCK")
            out["idle_s"] = idle
            out["idle_cpu_ms"] = (cpu_ticks(pid) - t0) * 1000 / hz
            w1 = switches(pid)
            # A thread that ended took its count along: counted are the threads alive at
            # the end, from zero for those that started meanwhile.
            out["idle_wakeups"] = sum(n - w0.get(task, 0) for task, n in w1.items())
            out["idle_threads"] = [len(w0), len(w1), len(set(w0) - set(w1))]
            out["idle_others_ms"] = {k: (cpu_ticks(v) - o0[k]) * 1000 / hz
                                     for k, v in others.items() if v}


def pct(samples, p):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--inside":
        program, width, height, presses, idle, route = sys.argv[2:8]
        inside(program, int(width), int(height), int(presses), int(idle), route)
        return
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", default=os.path.join(HERE, "..", "build", "shell", "qt",
                                                      "grablet"))
    ap.add_argument("--presses", type=int, default=15)
    ap.add_argument("--idle", type=int, default=60)
    ap.add_argument("--sizes", default="1280x720,1920x1080")
    # portal: the program started with only XWayland's DISPLAY, which takes the portal.
    ap.add_argument("--routes", default="direct,portal")
    args = ap.parse_args()
    if os.geteuid() != 0:
        sys.exit("wayland-latency.py: runs as root (the session runs as user 65534)")
    program = os.path.abspath(args.program)
    results = []
    runs = [(size, route) for size in args.sizes.split(",") for route in args.routes.split(",")]
    for i, (size, route) in enumerate(runs):
        width, height = size.split("x")
        argv, env = sway_e2e.in_namespaces(__file__, "--inside", program, width, height,
                                           str(args.presses), str(args.idle if i == 0 else 0),
                                           route)
        run = subprocess.run(argv, env=env, capture_output=True, text=True,
                             timeout=300 + args.idle + 3 * args.presses)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            sys.exit("the %s session failed" % size)
        results.append(json.loads(run.stdout.strip().splitlines()[-1]))

    print("Print (wtype) to file complete, %d presses; grim and grim + cjpeg, as many runs "
          "(ms):" % args.presses)
    print("%-10s %-28s %7s %7s" % ("size", "what", "p50", "p90"))
    for r in results:
        for key, what in (("program_ms", "program (%s route)" % r["route"]),
                          ("program_kept_ms", "  pressed on a kept keyboard"),
                          ("client_ms", "  of which grablet --capture"),
                          ("grim_png_ms", "grim FILE.png"),
                          ("grim_cjpeg_ms", "grim -t ppm | cjpeg -q 75")):
            print("%-10s %-28s %7.1f %7.1f" % (r["size"], what, statistics.median(r[key]),
                                               pct(r[key], 90)))
    for r in results:
        print("%-10s %-6s Print to file against grim | cjpeg, p50: %.2fx with wtype, %.2fx on a "
              "kept keyboard" % (r["size"], r["route"],
                                 statistics.median(r["program_ms"]) / statistics.median(r["grim_cjpeg_ms"]),
                                 statistics.median(r["program_kept_ms"]) / statistics.median(r["grim_cjpeg_ms"])))
    for r in results:
        print("%-10s %-6s peak RSS: %.1f MB after start, %.1f MB after the presses"
              % (r["size"], r["route"], r["rss_start_mb"], r["rss_after_mb"]))
    for r in results:
        if "idle_s" in r:
            others = ", ".join("%s %.0f ms" % kv for kv in sorted(r["idle_others_ms"].items()))
            print("%-10s " % r["route"] + "%-10s armed idle over %d s: program %.0f ms CPU (%.3f %% of a core), "
                  "%d wake-ups (%.2f/s; threads %d then %d, %d ended); beside it %s"
                  % (r["size"], r["idle_s"], r["idle_cpu_ms"],
                     r["idle_cpu_ms"] / 10 / r["idle_s"], r["idle_wakeups"],
                     r["idle_wakeups"] / r["idle_s"], *r["idle_threads"], others))


if __name__ == "__main__":
    main()
