#!/bin/bash
# The style gate: clang-format must leave every C++ file as it is, and clang-tidy (the checks
# in .clang-tidy) must find nothing in the Linux sources, using build/'s compile database.
# The Windows sources are formatted alike; clang-tidy does not see them, since they compile
# only with the cross toolchain.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files clean"

[ -f build/compile_commands.json ] || { echo "lint: run scripts/test.sh first (needs build/)" >&2; exit 2; }
mapfile -t tidy < <(git ls-files '*.cpp' | grep -v -e '^platform/win32/' -e '^shell/win32/' \
  -e '^tests/platform/win32/' -e '^fuzz/')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy -quiet -j "$(nproc)" -p build "${tidy[@]/#/$PWD/}" >"$log" 2>&1 || true
if grep -E '^/.*(warning|error):' "$log"; then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: ${#tidy[@]} files clean"
