#!/bin/bash
# Idle cost of the running program with capture switched on (Print up) and off: CPU time of
# the program plus the X server and the program's wake-ups (context switches, also per
# thread), from /proc, over DURATION seconds each. Runs the real program on an Xvfb of its own.
#   bench/idle-cost.sh [path/to/grablet] [seconds]
set -euo pipefail
bin=${1:-$(dirname "$0")/../build/shell/qt/grablet}
duration=${2:-60}
[ -x "$bin" ] || { echo "no program at $bin (build it first)" >&2; exit 2; }

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$fifo" >/dev/null 2>&1 &
pids+=($!); xvfb=$!
read -r number <"$fifo"; rm -f "$fifo"
export DISPLAY=":$number"
unset XDG_CURRENT_DESKTOP WAYLAND_DISPLAY
xdotool keyup Print  # xdotool's first run remaps the keyboard; keep that out of the figures

"$bin" >/dev/null 2>&1 &
pids+=($!); app=$!
win=$(xdotool search --sync --name '^Grablet 1.0$' | head -1)
sleep 2  # let start-up settle

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {v += $2} /^nonvoluntary_ctxt_switches/ {n += $2} END {print v + n}'; }
hz=$(getconf CLK_TCK)

# Context switches of each thread, "tid name count" a line, to tell which thread woke.
per_thread() {
    for t in /proc/"$1"/task/*; do
        printf '%s %s %s\n' "${t##*/}" "$(tr ' ' _ <"$t/comm")" \
            "$(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status")"
    done
}

measure() {
    local a0 x0 s0 a1 x1 s1 t0
    a0=$(ticks "$app"); x0=$(ticks "$xvfb"); s0=$(switches "$app"); t0=$(per_thread "$app")
    sleep "$duration"
    a1=$(ticks "$app"); x1=$(ticks "$xvfb"); s1=$(switches "$app")
    awk -v l="$1" -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v hz="$hz" -v d="$duration" \
        'BEGIN { printf "%-26s program %6.0f ms  X server %6.0f ms  together %.3f %% of a core  program wake-ups %d (%.1f/s)\n",
                 l, a * 1000 / hz, x * 1000 / hz, (a + x) * 100 / hz / d, s, s / d }'
    LC_ALL=C join <(echo "$t0") <(per_thread "$app") |
        awk '{printf "%s%s %d", (NR > 1 ? ", " : "    per thread: "), $2, $5 - $3} END {print ""}'
}

click_runp() {
    # runp sits at (24,112) 75x25 in the 321x161 client area.
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + 61)) $((Y + 124)) click 1
    xdotool mousemove 0 0
    sleep 2
}

echo "grablet $bin on $DISPLAY, ${duration} s each"
measure "capture off"
click_runp
measure "capture on, Print up"
click_runp
measure "capture off again"
