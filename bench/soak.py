#!/usr/bin/env python3
"""Soak: the real program with capture on and Print held for a bounded time.

Every minute it samples the program's RSS and open file descriptors, checks each new file
with djpeg (a complete, decodable JPEG) and then deletes it so the disk stays small. Stops
by itself after --minutes and prints the samples; exits non-zero if a file was not a
valid JPEG or the program died.

  bench/soak.py [--program build/shell/qt/grablet] [--minutes 60]
"""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
from harness import Session  # noqa: E402
from peers import desktop_picture  # noqa: E402


def sample(pid):
    with open(f"/proc/{pid}/status") as f:
        fields = dict(line.split(":", 1) for line in f)
    rss = int(fields["VmRSS"].split()[0]) / 1024
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    return rss, fds


def check_and_remove(folder):
    good = bad = 0
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        ok = subprocess.run(["djpeg", "-outfile", os.devnull, path],
                            capture_output=True).returncode == 0
        good, bad = (good + 1, bad) if ok else (good, bad + 1)
        os.unlink(path)
    return good, bad


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default=os.path.join(HERE, "..", "build", "shell", "qt", "grablet"))
    ap.add_argument("--minutes", type=int, default=60)
    ap.add_argument("--size", default="1920x1080")
    args = ap.parse_args()

    rows, total_good, total_bad = [], 0, 0
    with Session(os.path.abspath(args.program), screen=args.size) as s:
        picture = os.path.join(s.tmp, "desktop.png")
        desktop_picture(args.size, picture)
        s.x("display", "-window", "root", picture, check_rc=False)
        s.launch()
        folder = os.path.join(s.tmp, "shots")
        os.mkdir(folder)
        s.choose_folder(folder)
        s.click_runp()
        time.sleep(0.5)
        rows.append((0, *sample(s.app.pid), 0, 0))
        s.x("xdotool", "keydown", "Print")
        try:
            for minute in range(1, args.minutes + 1):
                time.sleep(60)
                if s.app.poll() is not None:
                    print(f"program ended with {s.app.returncode} in minute {minute}")
                    return 1
                rss, fds = sample(s.app.pid)
                good, bad = check_and_remove(folder)
                total_good, total_bad = total_good + good, total_bad + bad
                rows.append((minute, rss, fds, good, bad))
                print(f"minute {minute}: RSS {rss:.1f} MB, fds {fds}, files {good} ok {bad} bad",
                      flush=True)
        finally:
            s.x("xdotool", "keyup", "Print", check_rc=False)

    print("| minute | RSS MB | open fds | valid files | bad files |")
    print("|---|---|---|---|---|")
    for minute, rss, fds, good, bad in rows:
        print(f"| {minute} | {rss:.1f} | {fds} | {good} | {bad} |")
    print(f"total: {total_good} valid JPEG files, {total_bad} bad")
    return 1 if total_bad else 0


if __name__ == "__main__":
    sys.exit(main())
