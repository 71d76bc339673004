#!/usr/bin/env bash
# Configures and builds the project in ./build (or $TF_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TF_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
