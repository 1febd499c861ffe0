#!/usr/bin/env python3
"""Side-by-side timing of whole-screen JPEG captures by other screenshot tools.

Starts a private Xvfb at each size, puts a deterministic desktop-like picture on the root
window (photo-like background, flat UI rectangles, lots of small text), then runs each
peer as one process per capture, interleaved run by run, and prints one Markdown table:
median wall time, output size, peak RSS, JPEG quality and structure.

Our own figures are passed in (measured by bench/latency.py on the real program and by
grablet_bench in process), so the ratios compare like with like in one report:

  bench/peers.py --runs 15 --ours 1920x1080=21.3 --ours 3840x2160=80.1

Not part of the test suite: it prints figures, it asserts nothing. Needs the Debian
packages scrot, maim, imagemagick and flameshot.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = ["1920x1080", "3840x2160"]


def free_display():
    for n in range(150, 400):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise RuntimeError("no free X display number")


def start_xvfb(size):
    n = free_display()
    proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while not os.path.exists(f"/tmp/.X11-unix/X{n}"):
        if proc.poll() is not None or time.time() > deadline:
            raise RuntimeError("Xvfb did not start")
        time.sleep(0.05)
    return proc, f":{n}"


def desktop_picture(size, path):
    w, h = (int(v) for v in size.split("x"))
    lines = "\\n".join(f"Line {i:03d}: the quick brown fox jumps over the lazy dog 0123456789 "
                       "ABCDEFGHIJKLMNOP" for i in range(1, h // 16))
    subprocess.run(
        ["convert", "-size", size, "-seed", "7", "plasma:steelblue-tan", "-blur", "0x2",
         "(", "-size", size, "xc:none",
         "-fill", "#f0f0f0", "-draw", f"rectangle 0,0 {w},32",
         "-fill", "#ffffff", "-draw", f"rectangle {w // 20},{h // 10} {w // 2},{h - h // 10}",
         "-fill", "#2d6cdf", "-draw", f"rectangle {w * 6 // 10},{h // 5} {w - w // 20},{h // 5 + 60}",
         ")", "-composite", "-font", "DejaVu-Sans", "-pointsize", "11", "-fill", "black",
         "-annotate", f"+{w // 20 + 10}+{h // 10 + 20}", lines, path],
        check=True)


def jpeg_structure(path):
    """Mode, sampling and Huffman tables, read from the markers."""
    data = open(path, "rb").read()
    i, mode, sampling, dht = 2, "?", "?", []
    while i + 4 <= len(data) and data[i] == 0xFF:
        marker = data[i + 1]
        length = int.from_bytes(data[i + 2:i + 4], "big")
        body = data[i + 4:i + 2 + length]
        if marker in (0xC0, 0xC1, 0xC2):
            mode = {0xC0: "baseline", 0xC1: "extended", 0xC2: "progressive"}[marker]
            comps = body[5]
            sampling = "/".join(f"{body[6 + 3 * c + 1] >> 4}x{body[6 + 3 * c + 1] & 15}"
                                for c in range(comps))
        elif marker == 0xC4:
            dht.append(length)
        elif marker == 0xDA:
            break
        i += 2 + length
    # The typical tables of Annex K.3 give segments of 31 and 181 bytes (or one of 418).
    huffman = "standard" if sorted(dht) in ([31, 31, 181, 181], [418]) else "optimised"
    return f"{mode}, {sampling}, {huffman} Huffman"


def quality(path):
    out = subprocess.run(["identify", "-format", "%Q", path], capture_output=True, text=True)
    return out.stdout.strip() or "?"


def run_once(cmd, env, out_dir):
    for name in os.listdir(out_dir):
        os.unlink(os.path.join(out_dir, name))
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000.0
    files = [os.path.join(out_dir, n) for n in os.listdir(out_dir)]
    if status != 0 or len(files) != 1:
        raise RuntimeError(f"{cmd[0]} failed (status {status}, files {files})")
    return elapsed, usage.ru_maxrss, files[0]


def peers(out_dir, home):
    shot = os.path.join(out_dir, "shot.jpg")
    table = []
    if shutil.which("scrot"):
        table.append(("scrot -o -q 75", ["scrot", "-o", "-q", "75", shot], ""))
    if shutil.which("maim"):
        table.append(("maim -m 8", ["maim", "-m", "8", "-f", "jpg", shot],
                      "maim's scale has no 75: -m 8 gives 77"))
    if shutil.which("import"):
        table.append(("import -quality 75", ["import", "-window", "root", "-quality", "75", shot],
                      "optimises Huffman tables by default"))
    if shutil.which("flameshot"):
        table.append(("flameshot full", ["flameshot", "full", "-p", out_dir],
                      "Qt's JPEG writer, default quality"))
    return table


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=12)
    ap.add_argument("--sizes", nargs="+", default=SIZES)
    ap.add_argument("--ours", action="append", default=[],
                    help="SIZE=MS[:BYTES:RSS_MB]: our key-down to file-complete median at "
                         "that size, and optionally our file's size and peak RSS")
    args = ap.parse_args()
    ours, ours_row = {}, {}
    for item in args.ours:
        size, figures = item.split("=")
        parts = figures.split(":")
        ours[size] = parts[0]
        if len(parts) == 3:
            ours_row[size] = parts

    rows = []
    for size in args.sizes:
        if size in ours_row:
            ms, size_b, rss = ours_row[size]
            rows.append(("grablet (resident; key-down to file)", size, f"{float(ms):.1f}", "1.0x",
                         size_b, f"{float(rss):.1f} MB", "75", "baseline, 2x2/1x1/1x1, "
                         "standard Huffman; fdatasync before the file appears"))
        xvfb, display = start_xvfb(size)
        work = tempfile.mkdtemp(prefix="grablet-peers-")
        try:
            home = os.path.join(work, "home")
            os.makedirs(os.path.join(home, ".config", "flameshot"))
            with open(os.path.join(home, ".config", "flameshot", "flameshot.ini"), "w") as ini:
                ini.write("[General]\nsaveAsFileExtension=jpg\ndisabledTrayIcon=true\n"
                          "showStartupLaunchMessage=false\n")
            picture = os.path.join(work, "desktop.png")
            desktop_picture(size, picture)
            paint = ["display", "-window", "root", picture]
            xenv = dict(os.environ, DISPLAY=display)
            subprocess.run(paint, env=xenv, check=False)
            probe = subprocess.run(["import", "-window", "root", "-format", "%k", "info:"],
                                   env=xenv, capture_output=True, text=True).stdout.strip()
            if not probe.isdigit() or int(probe) < 1000:
                raise RuntimeError(f"desktop picture did not reach the root window ({probe!r} colours)")
            out_dir = os.path.join(work, "out")
            os.makedirs(out_dir)
            env = dict(os.environ, DISPLAY=display, HOME=home,
                       XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_RUNTIME_DIR=work,
                       DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
            tools = peers(out_dir, home)
            times = {t[0]: [] for t in tools}
            facts = {}
            for _ in range(args.runs):
                for name, cmd, _note in tools:  # interleaved, run by run
                    # display(1) does not keep its background pixmap once it exits, so a
                    # peer's own full-screen window can leave the root black: paint again.
                    subprocess.run(paint, env=xenv, check=False)
                    ms, rss, path = run_once(cmd, env, out_dir)
                    times[name].append(ms)
                    facts[name] = (os.path.getsize(path), rss, quality(path), jpeg_structure(path))
            for name, _cmd, note in tools:
                med = statistics.median(times[name])
                size_b, rss, q, structure = facts[name]
                ratio = f"{med / float(ours[size]):.1f}x" if size in ours else "–"
                rows.append((name, size, f"{med:.1f}", ratio, str(size_b), f"{rss / 1024:.1f} MB",
                             q, structure + (f"; {note}" if note else "")))
        finally:
            xvfb.terminate()
            xvfb.wait()
            shutil.rmtree(work, ignore_errors=True)

    print("| tool | size | median ms | ratio to ours | output bytes | peak RSS | JPEG quality | structure |")
    print("|---|---|---|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
