#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application. Until the application
# exists this builds the kits and runs their tests, which is all there is to run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prepare.sh
build=${TF_BUILD_DIR:-build}
if [ -x "$build/bin/Toonfold" ]; then
  exec "$build/bin/Toonfold" "$@"
fi
echo "The application itself is not built yet; running the kits' tests instead."
cd "$build" && exec ctest --output-on-failure --parallel "$(nproc)"
