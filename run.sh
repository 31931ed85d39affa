#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts Pontum on its local database.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

bash scripts/install-deps.sh

build_dir="${PONTUM_BUILD_DIR:-build-release}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPONTUM_BUILD_TESTS=OFF -DPONTUM_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$(nproc)" --target pontum

exec "$build_dir/src/app/pontum" "$@"
