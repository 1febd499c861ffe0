#!/bin/sh
# Print held on a headless KDE session (KWin 5.27 with XWayland, the portal's KDE backend)
# reaches the program through the GlobalShortcuts portal: about one file a second while
# held. Not part of CI; needs root and these packages (about 700 MB):
#   apt-get install --no-install-recommends kwin-wayland xdg-desktop-portal-kde \
#     plasma-workspace qml-module-qtquick-layouts qml-module-qtquick-controls2 \
#     qml-module-org-kde-kirigami2 qml-module-qtgraphicaleffects qml-module-qtquick-window2 \
#     plasma-wayland-protocols libwayland-dev
# plus what `scripts/install-deps.sh wayland` installs.
#   test-kwin-shortcuts.sh PROGRAM        e.g. test-kwin-shortcuts.sh build/shell/qt/grablet
set -eu
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PROGRAM" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
tools=$(mktemp -d /var/tmp/grablet-kwin.XXXXXX)
trap 'rm -rf "$tools"' EXIT
# The key goes in through KWin's fake input protocol: a small client built here.
protocol=/usr/share/plasma-wayland-protocols/fake-input.xml
wayland-scanner client-header "$protocol" "$tools/fake-input-client-protocol.h"
wayland-scanner private-code "$protocol" "$tools/fake-input-protocol.c"
cc -O2 -Wall -Wextra -I"$tools" -o "$tools/kwin_fake_key" "$here/tests/wayland/kwin_fake_key.c" \
  "$tools/fake-input-protocol.c" -lwayland-client
chmod 755 "$tools"
python3 "$here/tests/wayland/kwin_shortcuts.py" "$1" "$tools/kwin_fake_key"
