#!/usr/bin/env bash
# The README's run command: installs what is missing, builds the application and its
# programs optimised, without tests or sanitizers (./build-run, or $TF_RUN_BUILD_DIR),
# and starts the application. Arguments go to the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prepare.sh
build=${TF_RUN_BUILD_DIR:-build-run}
TF_BUILD_DIR=$build bash scripts/build.sh -DTOONFOLD_SANITIZE= -DTOONFOLD_BUILD_TESTS=OFF -DTOONFOLD_BUILD_BENCH=OFF
if [ -x "$build/bin/Toonfold" ]; then
  exec "$build/bin/Toonfold" "$@"
fi
echo "The application window is not built yet: the kits, Vectorsmith and Tumblewire are built in $build."
