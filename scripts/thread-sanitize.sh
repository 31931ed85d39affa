#!/usr/bin/env bash
# Runs the tests of the database's threads (test_core_db: the connections, the background reads
# and the long writes) under ThreadSanitizer, in a build folder of their own (build-tsan, or
# PONTUM_TSAN_BUILD_DIR). test.sh runs it after the usual tests; extra arguments go to the test
# executable (e.g. --gtest_filter='LongWrite*').
#
# PONTUM_TSAN_JOBS sets the parallel jobs of the build (default: every core).
set -euo pipefail

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${PONTUM_TSAN_BUILD_DIR:-$root_dir/build-tsan}"
jobs="${PONTUM_TSAN_JOBS:-$(nproc)}"
targets=(test_core_db)

cmake -S "$root_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPONTUM_TSAN=ON \
  -DPONTUM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"

source "$root_dir/scripts/test-environment.sh"
# A report fails the run. Qt and SQLite are not built with the sanitizer, but what they read and
# write of our data (a copy made inside Qt, a row SQLite fills) is still checked against our own
# accesses, and our hand-overs through Qt say their order with atomics the sanitizer follows.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
# Without address-space randomisation: the sanitizer's fixed memory layout does not fit the wider
# randomisation of newer kernels ("unexpected memory mapping"), and setarch costs nothing here.
for target in "${targets[@]}"; do
  setarch "$(uname -m)" -R "$build_dir/tests/$target" --gtest_brief=1 "$@"
done
