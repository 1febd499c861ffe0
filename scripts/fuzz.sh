#!/bin/bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60): the picture renderer from the committed seed corpus, then the banded JPEG
# encoder (byte identity with one compressor) from no corpus. New finds go to scratch
# copies, so the committed corpus only changes by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target datetime_picture_fuzzer banded_jpeg_fuzzer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/render" "$work/jpeg"
cp -r fuzz/corpus/render/. "$work/render/" 2>/dev/null || true
build-fuzz/fuzz/datetime_picture_fuzzer -max_total_time="$seconds" -max_len=600 -timeout=5 \
  -print_final_stats=1 "$work/render"
# Inputs up to 4 KiB: the first bytes choose the frame (up to 512x512), the rest are pixels.
build-fuzz/fuzz/banded_jpeg_fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=20 \
  -rss_limit_mb=4096 -print_final_stats=1 "$work/jpeg"
