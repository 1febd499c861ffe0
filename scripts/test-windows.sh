#!/bin/bash
# Windows build and tests from a clean clone, no display needed: installs the cross
# toolchain and Wine when they are missing (scripts/install-deps.sh windows, as root),
# builds the Windows libraries (cached), cross-builds Grablet with the "windows" preset and
# runs its Windows tests under Wine. Exit status: 0 when everything passed.
#   GRABLET_WIN_BUILD  build directory      (default <repo>/build-win, the preset's)
#   GRABLET_WIN_DEPS   libraries cache      (default <repo>/build-win-deps)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
# Absolute: the configure step runs in the repository, the rest here.
build=$(realpath -m "${GRABLET_WIN_BUILD:-$repo/build-win}")
deps=${GRABLET_WIN_DEPS:-$repo/build-win-deps}
export GRABLET_WIN_DEPS=$deps

# Everything the build, the tests and the release archive run, one probe per package of
# install-deps.sh's windows list.
missing_tools() {
  local tool
  for tool in cmake ninja g++ x86_64-w64-mingw32-g++-posix nasm wine /usr/lib/wine/wine64 \
    /usr/src/googletest/CMakeLists.txt dpkg-source /usr/include/jpeglib.h djpeg \
    /usr/share/i18n/locales/ru_RU Xvfb xauth xwininfo xdotool trayer import python3 zip unzip; do
    if [[ $tool == /* ]]; then
      [ -e "$tool" ] || echo "$tool"
    else
      command -v "$tool" >/dev/null || echo "$tool"
    fi
  done
  # libjpeg-turbo comes from Debian's source package until it is cached.
  if [ ! -f "$deps/libjpeg-turbo.stamp" ] &&
    ! apt-get source --print-uris -qq libjpeg-turbo >/dev/null 2>&1; then
    echo "deb-src"
  fi
}
missing=$(missing_tools)
if [ -n "$missing" ]; then
  echo "Missing: ${missing//$'\n'/ }; installing them." >&2
  "$repo/scripts/install-deps.sh" windows
fi

prefix=$("$repo/scripts/build-windows-deps.sh" | tail -1)
(cd "$repo" && cmake --preset windows ${GRABLET_WIN_BUILD:+-B "$build"} -Wno-dev \
  -DGRABLET_WIN_PREFIX="$prefix" >/dev/null)
cmake --build "$build" -j"$(nproc)"
# The tests keep Wine servers running to start faster: one in the build's prefix, one in
# each locale test's prefix, one in the end-to-end test's. End them all on exit.
end_wine_servers() {
  local p
  for p in "$build"/wineprefix*/; do
    if [ -d "$p" ]; then WINEPREFIX=${p%/} wineserver -k >/dev/null 2>&1 || true; fi
  done
}
trap end_wine_servers EXIT
# Tests must not depend on a display of the caller's; those that need one start Xvfb.
env -u DISPLAY ctest --test-dir "$build" --output-on-failure -j1

if [ -x "$repo/tests/win32-e2e/run.sh" ]; then
  env -u DISPLAY "$repo/tests/win32-e2e/run.sh" "$build/shell/win32/grablet.exe"
fi
