#!/usr/bin/env bash
# Installs what is missing, builds the app and starts Pontum on its local database.
# Uses the build folder and build type of ./test.sh, so the build a test run made is reused.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

bash scripts/install-deps.sh --app

build_dir="${PONTUM_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target pontum

exec "$build_dir/src/app/pontum" "$@"
