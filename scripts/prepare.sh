#!/usr/bin/env bash
# Installs what is missing (as root, or through sudo) and builds the project.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/install-deps.sh
else
  sudo bash scripts/install-deps.sh
fi
bash scripts/build.sh
