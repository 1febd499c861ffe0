#!/bin/bash
# Builds the Windows (mingw-w64) static libraries Grablet links against and installs them
# under $GRABLET_WIN_DEPS/prefix:
#   libjpeg-turbo from Debian's source package of the version the Linux build uses, with
#     its SIMD code (nasm), as the static libjpeg.a;
#   GoogleTest (gtest, gmock) from /usr/src/googletest.
# Results are cached: a finished step leaves a stamp and is skipped next time.
#   usage: build-windows-deps.sh        (GRABLET_WIN_DEPS defaults to <repo>/build-win-deps)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
deps=${GRABLET_WIN_DEPS:-$repo/build-win-deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)  # the install prefix must be absolute
prefix=$deps/prefix
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

# Same upstream version and Debian revision as the Linux libjpeg, when that is installed.
jpeg_version=$(dpkg-query -W -f '${source:Version}' libjpeg62-turbo-dev 2>/dev/null || true)

if [ ! -f "$deps/libjpeg-turbo.stamp" ]; then
  src=$deps/src
  rm -rf "$src" "$deps/libjpeg-build"
  mkdir -p "$src"
  # apt fetches source packages only through a deb-src entry.
  if ! (cd "$src" && apt-get source -qq --download-only "libjpeg-turbo${jpeg_version:+=$jpeg_version}" >/dev/null); then
    echo "$0: cannot fetch libjpeg-turbo's source package; scripts/install-deps.sh windows adds the deb-src entry it needs" >&2
    exit 1
  fi
  (cd "$src" && dpkg-source -x --no-check ./*.dsc tree >/dev/null)
  # Debian's own patches are applied by dpkg-source, so this is the code the Linux build runs.
  # -fexceptions: the encoder throws from libjpeg's error callback through libjpeg's frames.
  cmake -S "$src/tree" -B "$deps/libjpeg-build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="-fexceptions" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF \
    -DWITH_SIMD=ON -DREQUIRE_SIMD=ON >"$deps/libjpeg-configure.log"
  cmake --build "$deps/libjpeg-build" -j"$jobs" --target jpeg-static >"$deps/libjpeg-build.log"
  # Install only the static library and the headers that jpeglib.h pulls in.
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$deps/libjpeg-build/libjpeg.a" "$prefix/lib/libjpeg.a"
  cp "$src/tree/jpeglib.h" "$src/tree/jmorecfg.h" "$src/tree/jerror.h" \
    "$deps/libjpeg-build/jconfig.h" "$prefix/include/"
  touch "$deps/libjpeg-turbo.stamp"
fi

if [ ! -f "$deps/googletest.stamp" ]; then
  rm -rf "$deps/googletest-build"
  cmake -S /usr/src/googletest -B "$deps/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF >"$deps/googletest-configure.log"
  cmake --build "$deps/googletest-build" -j"$jobs" >"$deps/googletest-build.log"
  cmake --install "$deps/googletest-build" >/dev/null
  touch "$deps/googletest.stamp"
fi
echo "$prefix"
