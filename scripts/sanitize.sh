#!/bin/bash
# Builds the core, the platform layer and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs those tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGRABLET_SANITIZE=ON \
  -DGRABLET_BUILD_APP=OFF -DGRABLET_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -L 'core|platform'
