#!/bin/bash
# Builds everything and runs the whole test suite. Tests that need a screen start their own
# Xvfb, so no display is needed here.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j1
