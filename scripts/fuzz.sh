#!/usr/bin/env bash
# Fuzzes one target for a while: scripts/fuzz.sh TARGET SECONDS
#
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own (build-fuzz, or PONTUM_FUZZ_BUILD_DIR),
# then runs TARGET for SECONDS, starting from its seed corpus fuzz/corpus/TARGET. Inputs the fuzzer
# finds go to <build folder>/fuzz-work/TARGET/corpus, never into the repository. A failing input
# lands in <build folder>/fuzz-work/TARGET/artifacts: once its fault is fixed, copy it into
# fuzz/corpus/TARGET so that ctest replays it from then on.
#
# PONTUM_FUZZ_JOBS sets the build's parallel jobs (default 3: the machine is shared).
set -euo pipefail

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
targets=$(sed -n '/^set(PONTUM_FUZZ_TARGETS/,/)/p' "$root_dir/fuzz/CMakeLists.txt" | tr -d '()' | sed 's/set\s*PONTUM_FUZZ_TARGETS//' | xargs)

if [[ $# -ne 2 || ! "$2" =~ ^[0-9]+$ || " $targets " != *" $1 "* ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2
  echo "targets: $targets" >&2
  exit 2
fi
target="$1"
seconds="$2"

bash "$root_dir/scripts/install-deps.sh" --fuzz

build_dir="${PONTUM_FUZZ_BUILD_DIR:-$root_dir/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPONTUM_FUZZ=ON -DPONTUM_BUILD_TESTS=OFF -DPONTUM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "${PONTUM_FUZZ_JOBS:-3}" --target "fuzz_$target"

work="$build_dir/fuzz-work/$target"
mkdir -p "$work/corpus" "$work/artifacts"
export QT_QPA_PLATFORM=offscreen
# Undefined behaviour already aborts (the build says -fno-sanitize-recover); print its stack too.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# Targets that write files (the import's database) write them in memory where the machine allows.
scratch="$(mktemp -d "$( [[ -d /dev/shm && -w /dev/shm ]] && echo /dev/shm || echo "${TMPDIR:-/tmp}" )/pontum-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
cd "$work"
"$build_dir/fuzz/fuzz_$target" "$work/corpus" "$root_dir/fuzz/corpus/$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/"
