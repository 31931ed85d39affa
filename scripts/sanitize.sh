#!/usr/bin/env bash
# Runs the core's tests and the fuzz corpus replays under AddressSanitizer and
# UndefinedBehaviorSanitizer: builds them in a build folder of their own (build-sanitize, or
# PONTUM_SANITIZE_BUILD_DIR) with the usual compiler and runs them with ctest. Extra arguments go
# to ctest (e.g. -R test_core_net). Not part of test.sh: the instrumented build and run take far
# longer than CI's budget allows.
#
# PONTUM_SANITIZE_JOBS sets the parallel jobs of the build and of ctest (default 3: the machine is
# shared).
set -euo pipefail

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root_dir/scripts/install-deps.sh"

build_dir="${PONTUM_SANITIZE_BUILD_DIR:-$root_dir/build-sanitize}"
jobs="${PONTUM_SANITIZE_JOBS:-3}"
cmake -S "$root_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPONTUM_SANITIZE=ON \
  -DPONTUM_BUILD_BENCH=OFF >/dev/null
mapfile -t targets < <(ninja -C "$build_dir" -t targets all | sed -n 's/^\(test_core_[a-z_]*\|fuzz_[a-z_]*\): .*/\1/p' | sort -u)
cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"

source "$root_dir/scripts/test-environment.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build_dir" -R '^(test_core_|fuzz_replay_)' --output-on-failure --parallel "$jobs" "$@"
