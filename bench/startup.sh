#!/usr/bin/env bash
# Start-up of Pontum against a bare Qt program showing one QMainWindow: medians of ten starts
# each, time from process start to the first screen painted, and peak memory; prints the ratios.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir="${PONTUM_BUILD_DIR:-build}"
cmake --build "$build_dir" --parallel 3 --target pontum_bench >/dev/null
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$build_dir/bench/pontum_bench" --benchmark_filter='BM_StartUp_' --benchmark_format=json \
  --benchmark_report_aggregates_only=true >"$json"
python3 - "$json" <<'PY'
import json, sys
runs = {b["run_name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
bare, app = runs["BM_StartUp_BareQMainWindow"], runs["BM_StartUp_Pontum"]
for label, b in (("bare QMainWindow", bare), ("Pontum", app)):
    print(f"{label:17} start to first screen {b['real_time']:7.1f} ms   peak memory {b['peak_KiB'] / 1024:6.1f} MiB")
print(f"ratio time {app['real_time'] / bare['real_time']:.2f}x   ratio peak memory {app['peak_KiB'] / bare['peak_KiB']:.2f}x")
PY
