#!/usr/bin/env bash
# Configures and builds the project in ./build (or $TF_BUILD_DIR). Extra arguments go to
# CMake's configure step (the sanitizer builds pass theirs).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
build=${TF_BUILD_DIR:-build}
mkdir -p "$build"
# One build at a time per folder: two compilers writing one precompiled header at once
# leave a mixed file, and the compiler cache would keep it for every later clone.
exec 9>"$build/.build-lock"
flock 9
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)" ${TF_BUILD_TARGETS:+--target $TF_BUILD_TARGETS}
