#!/bin/sh
# with-dpi.sh <dots an inch> <wine-run command...>: sets the prefix's display scaling
# (HKCU\Control Panel\Desktop\LogPixels, read when a process starts) and runs the command
# with GRABLET_EXPECTED_DPI saying which it is. The prefix should be the test's own.
set -eu
dpi=$1
shift
# "$@" is the wine-run command and the test program; the first two words run a Windows tool.
"$1" "$2" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
export GRABLET_EXPECTED_DPI="$dpi"
exec "$@"
