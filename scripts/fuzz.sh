#!/bin/bash
# Builds the libFuzzer target with clang and runs it for the given number of seconds
# (default 60) from the committed seed corpus. New finds go to a scratch copy, so the
# committed corpus only changes by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target datetime_picture_fuzzer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r fuzz/corpus/render/. "$work/" 2>/dev/null || true
build-fuzz/fuzz/datetime_picture_fuzzer -max_total_time="$seconds" -max_len=600 -timeout=5 \
  -print_final_stats=1 "$work"
