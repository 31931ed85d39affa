#!/usr/bin/env bash
# Start-up of Pontum against a bare Qt program showing one QMainWindow with one line of text (the
# time goal's yardstick) and without text: rounds of a start of each, in turns, time from process
# start to the first screen painted and each program's own peak memory until then; prints the
# medians of the rounds' ratios (also among the goals of bench/ratios.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir="${PONTUM_BUILD_DIR:-build}"
cmake --build "$build_dir" --parallel 3 --target pontum_bench >/dev/null
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$build_dir/bench/pontum_bench" --benchmark_filter='^BM_StartUp_PontumBesideBareWindow(/|$)' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null
python3 - "$json" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
print(f"bare window, no text   start to first screen {b['blank_ms']:7.1f} ms   peak memory {b['blank_peak_KiB'] / 1024:6.1f} MiB")
print(f"bare window, one line  start to first screen {b['bare_ms']:7.1f} ms   peak memory {b['bare_peak_KiB'] / 1024:6.1f} MiB")
print(f"Pontum                 start to first screen {b['app_ms']:7.1f} ms   peak memory {b['app_peak_KiB'] / 1024:6.1f} MiB")
print(f"beside the window without text: time {b['time_ratio']:.2f}x   peak memory {b['peak_ratio']:.2f}x")
print(f"beside the window with a line:  time {b['time_ratio_with_text']:.2f}x   peak memory {b['peak_ratio_with_text']:.2f}x")
PY
