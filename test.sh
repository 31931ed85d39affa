#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, then the tests of the database's threads
# under ThreadSanitizer (scripts/thread-sanitize.sh, a build folder of their own).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

bash scripts/install-deps.sh
bash scripts/check-async.sh

build_dir="${PONTUM_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"

source scripts/test-environment.sh

ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"

if [[ -n "$(ls -A "$TMPDIR")" ]]; then
  echo "test.sh: tests left these behind in the temporary folder:" >&2
  find "$TMPDIR" -maxdepth 2 >&2
  exit 1
fi

bash scripts/thread-sanitize.sh
