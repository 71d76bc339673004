#!/usr/bin/env bash
# Installs what is missing; both README commands start with it. Only this step needs
# root: as root it runs directly, otherwise through sudo when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/install-deps.sh
elif bash scripts/install-deps.sh --check; then
  :
elif command -v sudo >/dev/null 2>&1; then
  sudo bash scripts/install-deps.sh
else
  echo "prepare: packages are missing and there is no sudo here; run 'bash scripts/install-deps.sh' as root, then this command again" >&2
  exit 1
fi
