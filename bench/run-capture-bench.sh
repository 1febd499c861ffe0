#!/bin/bash
# Builds and runs the capture benchmark, then prints SaveScreenshot / floor per size
# (medians of the repetitions). Usage: bench/run-capture-bench.sh [build-dir] [repetitions]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
reps=${2:-7}
cmake --preset default -B "$build" -DGRABLET_BUILD_APP=OFF >/dev/null
cmake --build "$build" --target grablet_bench -j2 >/dev/null
out="$build/capture-bench.json"
# The benchmark starts its own Xvfb servers; no display is needed.
env -u DISPLAY "$build/bench/grablet_bench" --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.5 \
  --benchmark_out="$out" --benchmark_out_format=json
python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
med = {r["run_name"]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
def get(name):
    return med[name + "/real_time"]
print()
for w, h in ((1920, 1080), (3840, 2160)):
    floor = get(f"BM_Floor/{w}/{h}")
    for cores, label in ((0, "one compressor"), (1, "every core")):
        nosync = get(f"BM_SaveScreenshot/{w}/{h}/0/{cores}")
        sync = get(f"BM_SaveScreenshot/{w}/{h}/1/{cores}")
        print(f"{w}x{h} {label}: grab {get(f'BM_Grab/{w}/{h}'):.2f} ms, "
              f"encode {get(f'BM_Encode/{w}/{h}' if cores == 0 else f'BM_EncodeOnCores/{w}/{h}'):.2f} ms, "
              f"floor {floor:.2f} ms, SaveScreenshot {nosync:.2f} ms (fsync: {sync:.2f} ms)")
        print(f"  ratio SaveScreenshot/floor = {nosync / floor:.3f} without fsync, "
              f"{sync / floor:.3f} with fsync")
for n in (400000, 1600000):
    print(f"fsync cost for {n} bytes: {get(f'BM_WriteWithFsync/{n}/1') - get(f'BM_WriteWithFsync/{n}/0'):.2f} ms")
PY
