#!/bin/sh
# Runs the built program in a headless Wayland session (sway with XWayland, the screenshot
# portal) and checks what Print does there. Builds nothing.
#   test-wayland.sh PROGRAM [CASE ...]     e.g. test-wayland.sh build/shell/qt/grablet
# Needs root (the session runs as user 65534 in private namespaces) and
# `scripts/install-deps.sh wayland`.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [CASE ...]" >&2
  exit 2
fi
program=$1
shift
if [ ! -x "$program" ]; then
  echo "$0: $program is not an executable program" >&2
  exit 2
fi
exec python3 "$(dirname "$0")/../tests/wayland/sway_e2e.py" "$program" "$@"
