#!/usr/bin/env bash
# Every stage CI runs, in order, in the checkout it is started in: `.ci/run` runs it on a
# clean clone, and a contributor runs it before submitting so that the shared compiler
# cache already holds what CI will compile. Each stage prints its time; the compiler
# cache's hit rate comes last.
#
#   bash scripts/ci.sh              every stage
#   bash scripts/ci.sh tests asan   only the stages named (tests layering asan tsan fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh

stages=(tests layering asan tsan fuzz)
[ $# -gt 0 ] && stages=("$@")
jobs=$(nproc)
times=()

run_stage() {
  local name=$1 start=$SECONDS
  echo "== stage $name"
  "stage_$name"
  times+=("$(printf '%-9s %4d s' "$name" $((SECONDS - start)))")
  echo "== stage $name: $((SECONDS - start)) s"
}

# The README's test command: install what is missing, build, run every test.
stage_tests() { bash scripts/test.sh; }

stage_layering() { python3 scripts/check-layering.py; }

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer: the kits
# instrumented, the tests' own objects those of the plain build (from the compiler cache),
# no benchmarks.
stage_asan() {
  TF_BUILD_DIR=build-asan bash scripts/build.sh -DTOONFOLD_SANITIZE=address,undefined \
    -DTOONFOLD_SANITIZE_TEST_CODE=OFF
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600
}

# The programs with tests of work on several threads, under ThreadSanitizer.
stage_tsan() {
  TF_BUILD_DIR=build-tsan TF_BUILD_TARGETS=concurrency_tests \
    bash scripts/build.sh -DTOONFOLD_SANITIZE=thread
  local program failed=0
  while read -r program; do
    [ -n "$program" ] || continue
    echo "-- $program"
    TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
      timeout 900 "$program" --gtest_brief=1 || failed=1
  done < build-tsan/concurrency-tests.txt
  return $failed
}

# The readers' fuzz targets, built with clang, each for a short while on its corpus.
stage_fuzz() {
  if [ -f scripts/fuzz.sh ]; then
    bash scripts/fuzz.sh
  else
    echo "no fuzz targets yet"
  fi
}

trap 'printf "\n== times\n"; printf "%s\n" "${times[@]}"; ccache --show-stats 2>/dev/null | grep -Ei "hit|miss" || true' EXIT
for stage in "${stages[@]}"; do
  run_stage "$stage"
done
