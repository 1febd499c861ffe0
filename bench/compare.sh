#!/bin/bash
# Side-by-side comparison in one run: our key-down to file-complete latency on the real
# program at each size, then the peers as whole processes, ratios against ours.
#   bench/compare.sh [PROGRAM] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-$here/../build/shell/qt/grablet}"
runs="${2:-12}"
ours=()
for size in 1920x1080 3840x2160; do
  out=$(python3 "$here/latency.py" --program "$program" --size "$size" --presses 20)
  echo "$out" >&2
  read -r _ _ p50 bytes rss < <(grep '^ours ' <<<"$out")
  ours+=(--ours "$size=$p50:$bytes:$rss")
done
python3 "$here/peers.py" --runs "$runs" "${ours[@]}"
