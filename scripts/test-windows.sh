#!/bin/bash
# Windows build and tests from a clean clone, no display needed: installs the cross
# toolchain and Wine, builds the Windows libraries (cached), cross-builds Grablet and runs
# its Windows tests under Wine. Exit status: 0 when everything passed.
#   GRABLET_WIN_BUILD  build directory      (default <repo>/build-win)
#   GRABLET_WIN_DEPS   libraries cache      (default <repo>/build-win-deps)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${GRABLET_WIN_BUILD:-$repo/build-win}
deps=${GRABLET_WIN_DEPS:-$repo/build-win-deps}
export GRABLET_WIN_DEPS=$deps

# libjpeg-turbo is built from Debian's source package, which needs a deb-src entry.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    >/etc/apt/sources.list.d/grablet-deb-src.sources
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# g++ and libjpeg62-turbo-dev build the Linux side of the JPEG byte comparison; locales
# holds the locale sources the ru_RU/en_US tests compile; the X tools serve the end-to-end
# test.
apt-get install -y -qq --no-install-recommends cmake ninja-build g++ g++-mingw-w64-x86-64-posix \
  nasm wine wine64 googletest dpkg-dev libjpeg62-turbo-dev libjpeg-turbo-progs locales xvfb \
  xauth x11-utils xdotool trayer imagemagick python3 zip unzip >/dev/null

prefix=$("$repo/scripts/build-windows-deps.sh" | tail -1)
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" -DGRABLET_WIN_PREFIX="$prefix" \
  >/dev/null
cmake --build "$build" -j"$(nproc)"
# The tests keep a Wine server running in the build's prefix to start faster; end it on exit.
trap 'WINEPREFIX="$build/wineprefix" wineserver -k >/dev/null 2>&1 || true' EXIT
# Tests must not depend on a display of the caller's; those that need one start Xvfb.
env -u DISPLAY ctest --test-dir "$build" --output-on-failure -j1

if [ -x "$repo/tests/win32-e2e/run.sh" ]; then
  env -u DISPLAY "$repo/tests/win32-e2e/run.sh" "$build/shell/win32/grablet.exe"
fi
