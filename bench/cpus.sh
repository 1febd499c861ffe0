#!/bin/bash
# The encoder's pool against one compressor on the CPUs the process may use, each row a
# side-by-side run of grablet_encoder_bench (its speed-up is the median of interleaved
# single / multi ratios, so both encoders see the same CPUs and the same load):
#   1 of 2 CPUs (taskset -c 0), pool sized by the program's rule (no helpers);
#   1 of 2 CPUs, one helper (what hardware_concurrency - 1 gave on this machine);
#   1 CPU, 63 helpers (what hardware_concurrency - 1 gave on a 64-core machine so pinned);
#   both CPUs, pool sized by the program's rule (one helper).
#   bench/cpus.sh [BENCH] [ROUNDS]   (defaults build/bench/grablet_encoder_bench, 15)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bench="${1:-$here/../build/bench/grablet_encoder_bench}"
rounds="${2:-15}"
row() {
  echo "== $1"
  shift
  "$@"
}
row "1 CPU of 2, pool by the rule" taskset -c 0 "$bench" "$rounds"
row "1 CPU of 2, 1 helper" taskset -c 0 "$bench" "$rounds" 1
row "1 CPU, 63 helpers" taskset -c 0 "$bench" "$rounds" 63
row "both CPUs, pool by the rule" taskset -c 0,1 "$bench" "$rounds"
