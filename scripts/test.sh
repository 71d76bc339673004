#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/install-deps.sh
else
  sudo bash scripts/install-deps.sh
fi
bash scripts/build.sh
build=${TF_BUILD_DIR:-build}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
