#!/usr/bin/env bash
# The README's test command: installs what is missing, builds every kit, program and test
# once, under AddressSanitizer and UndefinedBehaviorSanitizer (./build, or $TF_BUILD_DIR),
# and runs every test in that build. Arguments go to ctest (-L graphics, -R Tarchive, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prepare.sh
build=${TF_BUILD_DIR:-build}
TF_BUILD_DIR=$build bash scripts/build.sh -DTOONFOLD_SANITIZE=address,undefined -DTOONFOLD_BUILD_TESTS=ON
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
