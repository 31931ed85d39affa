#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, then the tests of the work done off the
# window's thread under ThreadSanitizer (scripts/thread-sanitize.sh, a build folder of their own,
# built while the usual tests run).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

bash scripts/install-deps.sh
bash scripts/check-async.sh

build_dir="${PONTUM_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"

outer_tmp="${TMPDIR:-/tmp}"
source scripts/test-environment.sh

# The sanitizer's build goes on beside the tests, at a lower priority: the tests leave the cores
# idle much of the time (servers, timers), and no test passes or fails by the machine's speed. It
# writes its temporary files where it would have without the tests' own folder, and is stopped
# (its whole process group) when the tests fail.
tsan_log="$build_dir/thread-sanitize-build.log"
PONTUM_TSAN_STEP=build TMPDIR="$outer_tmp" setsid nice -n 10 bash scripts/thread-sanitize.sh >"$tsan_log" 2>&1 &
tsan_build=$!
stop_tsan_build() { kill -- "-$tsan_build" 2>/dev/null || true; wait "$tsan_build" 2>/dev/null || true; }

tests_status=0
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@" || tests_status=$?
if ((tests_status != 0)); then
  stop_tsan_build
  exit "$tests_status"
fi

if [[ -n "$(ls -A "$TMPDIR")" ]]; then
  echo "test.sh: tests left these behind in the temporary folder:" >&2
  find "$TMPDIR" -maxdepth 2 >&2
  stop_tsan_build
  exit 1
fi

if ! wait "$tsan_build"; then
  cat "$tsan_log" >&2
  echo "test.sh: the ThreadSanitizer build failed" >&2
  exit 1
fi
PONTUM_TSAN_STEP=run bash scripts/thread-sanitize.sh
