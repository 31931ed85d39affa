#!/usr/bin/env bash
# Runs the tests of the work done off the window's thread under ThreadSanitizer, in a build folder
# of their own (build-tsan, or PONTUM_TSAN_BUILD_DIR): all of test_core_db (the connections, the
# background reads, the long writes and their commit on the pool), and of test_core_record and
# test_core_reports the tests of the local tables (the save of many lines in slices, committed off
# the window's thread) and of View Data (the whole table read on the reading thread, the drawn
# records copied on the pool). Their tests of the back ends are left out: they run on Qt's own
# network threads, whose locking the sanitizer cannot follow, and start no thread of ours.
# test.sh runs it after the usual tests; extra arguments go to each test executable.
#
# Then it shows the run is still strict for our code: the races planted in test_core_db
# (DISABLED_PlantedRace) must each stop the sanitizer, or the run fails.
#
# PONTUM_TSAN_JOBS sets the parallel jobs of the build (default: every core). PONTUM_TSAN_STEP
# says what to do: "build", "run" (what an earlier "build" made) or both (unset); test.sh builds
# while the usual tests run, which leave the cores idle much of the time.
set -euo pipefail
step="${PONTUM_TSAN_STEP:-all}"

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${PONTUM_TSAN_BUILD_DIR:-$root_dir/build-tsan}"
jobs="${PONTUM_TSAN_JOBS:-$(nproc)}"
# Each executable with the tests it runs.
declare -A filters=(
  [test_core_db]='*'
  [test_core_record]='LocalTable*:FormTableSaveTest.*'
  [test_core_reports]='ChartRecordsCopy.*:ChartLoadingTest.ALocalTableIsReadForTheDrawnColumnsOnly'
)
targets=(test_core_db test_core_record test_core_reports)

if [[ "$step" != run ]]; then
  cmake -S "$root_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPONTUM_TSAN=ON \
    -DPONTUM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"
fi
[[ "$step" != build ]] || exit 0

source "$root_dir/scripts/test-environment.sh"
# A report fails the run. Qt and SQLite are not built with the sanitizer, but what they read and
# write of our data (a copy made inside Qt, a row SQLite fills) is still checked against our own
# accesses, and our threads hand work over and back without passing through Qt (WorkPool,
# task::HandBack). Qt orders its own threads' work with futexes the sanitizer cannot see; a place
# where that shows as a report between Qt's own threads would be named there, one Qt function
# with its reason, in scripts/tsan-suppressions.txt (none is needed today).
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root_dir/scripts/tsan-suppressions.txt}"
# Without address-space randomisation: the sanitizer's fixed memory layout does not fit the wider
# randomisation of newer kernels ("unexpected memory mapping"), and setarch costs nothing here.
run_under_sanitizer() {
  setarch "$(uname -m)" -R "$@"
}

for target in "${targets[@]}"; do
  run_under_sanitizer "$build_dir/tests/$target" --gtest_brief=1 --gtest_filter="${filters[$target]}" "$@"
done

# Each planted race must be reported: a run that lets one pass would let ours pass too.
planted="$(run_under_sanitizer "$build_dir/tests/test_core_db" --gtest_list_tests \
  --gtest_filter='DISABLED_PlantedRace.*' --gtest_also_run_disabled_tests | sed -n 's/^  \([A-Za-z]*\).*/\1/p')"
[[ -n "$planted" ]] || { echo "thread-sanitize: no planted race found" >&2; exit 1; }
for name in $planted; do
  log="$(mktemp)"
  status=0
  run_under_sanitizer "$build_dir/tests/test_core_db" --gtest_brief=1 --gtest_also_run_disabled_tests \
    --gtest_filter="DISABLED_PlantedRace.$name" >"$log" 2>&1 || status=$?
  if [[ "$status" -eq 0 ]] || ! grep -q "ThreadSanitizer: data race" "$log"; then
    cat "$log" >&2
    rm -f "$log"
    echo "thread-sanitize: the planted race $name was not reported: the run would miss a race of ours" >&2
    exit 1
  fi
  rm -f "$log"
  echo "thread-sanitize: planted race $name reported, as it must be"
done
