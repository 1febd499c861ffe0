#!/bin/sh
# with-xvfb.sh <width>x<height> <command...>: runs a Windows test under Wine on an Xvfb of
# its own. Xvfb picks a free display itself; it is stopped by its PID. Wine's server keeps
# the display it started with, so the prefix's server is ended before (it may have started
# without a display) and after (the display goes away).
set -eu
size=$1
shift
export WINEPREFIX="${WINEPREFIX:-$GRABLET_WINEPREFIX}"
tmp=$(mktemp -d)
Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp -noreset >"$tmp/display" 2>/dev/null &
xvfb=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
export GRABLET_EXPECTED_SCREEN="$size"
wineserver -k >/dev/null 2>&1 || true
"$@"
