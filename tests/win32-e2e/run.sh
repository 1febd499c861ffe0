#!/bin/bash
# End-to-end test of the Windows program under Wine, on its own Xvfb with a tray host.
#   usage: run.sh <path to grablet.exe> [case ...]     (all cases when none is named)
# The Wine prefix is the build's own (the build directory is two above the .exe) unless
# WINEPREFIX is set;
# it is created on first use. No DISPLAY is needed.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 <grablet.exe> [case ...]" >&2
  exit 2
fi
exe=$(readlink -f "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$exe")/../.." && pwd)/wineprefix-e2e}
exec python3 "$here/wine_e2e.py" "$exe" "$@"
