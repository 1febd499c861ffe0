#!/bin/sh
# compare-encoding.sh <repo> <work dir> <command running the Windows EncodeFrame...>
# Builds EncodeFrame natively against the system's libjpeg-turbo, runs both builds and
# fails unless their JPEG bytes are identical.
set -eu
repo=$1
work=$2
shift 2
mkdir -p "$work"
c++ -std=c++20 -O2 -pthread -I"$repo" "$repo/tests/platform/win32/EncodeFrame.cpp" \
  "$repo/core/JpegEncoder.cpp" "$repo/core/JpegJoinCheck.cpp" "$repo/core/JpegScanJoin.cpp" \
  "$repo/core/SwapEncodeMcu.cpp" "$repo/core/WorkerPool.cpp" -ljpeg -o "$work/encode_frame_linux"
"$work/encode_frame_linux" >"$work/frame-linux.jpg"
"$@" >"$work/frame-windows.jpg"
linux=$(sha256sum <"$work/frame-linux.jpg" | cut -d' ' -f1)
windows=$(sha256sum <"$work/frame-windows.jpg" | cut -d' ' -f1)
echo "Linux   $(wc -c <"$work/frame-linux.jpg") bytes sha256 $linux"
echo "Windows $(wc -c <"$work/frame-windows.jpg") bytes sha256 $windows"
[ "$linux" = "$windows" ]
