#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application. Until the application
# exists this builds the kits and runs their tests, which is all there is to run.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/install-deps.sh
else
  sudo bash scripts/install-deps.sh
fi
bash scripts/build.sh
build=${TF_BUILD_DIR:-build}
if [ -x "$build/Application/Toonfold" ]; then
  exec "$build/Application/Toonfold" "$@"
fi
echo "The application itself is not built yet; running the kits' tests instead."
cd "$build" && exec ctest --output-on-failure --parallel "$(nproc)"
