#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer into ./build-fuzz (or $TF_FUZZ_BUILD_DIR) and
# runs each on its seed corpus; CI's fuzz stage runs it with the defaults.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   each target (default: all) for SECONDS (30)
#   scripts/fuzz.sh --seeds                 writes tests/fuzz/corpus anew
#
# Targets run $TF_FUZZ_PARALLEL at a time (default 2), under nice. New inputs go to
# build-fuzz/corpus/<target>/, never into the source tree. A crash, a leak, undefined
# behaviour, a timeout or a broken invariant fails the run; the input that did it is
# kept in build-fuzz/artifacts/<target>/ and its report in build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
build=${TF_FUZZ_BUILD_DIR:-build-fuzz}
parallel=${TF_FUZZ_PARALLEL:-2}

# No precompiled headers, so that a missing include shows (docs/building.md).
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOONFOLD_BUILD_FUZZ=ON -DTOONFOLD_SANITIZE=address,undefined -DTOONFOLD_BUILD_TESTS=OFF \
  -DTOONFOLD_PCH=OFF >/dev/null
nice cmake --build "$build" --parallel "${TF_FUZZ_BUILD_JOBS:-$(nproc)}" --target tf_fuzzers

if [ "${1:-}" = "--seeds" ]; then
  rm -rf tests/fuzz/corpus
  ASAN_OPTIONS=detect_leaks=0 "$build/tests/fuzz/tf_fuzz_corpus" tests/fuzz/corpus
  exit 0
fi

seconds=${1:-30}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in tests/fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0}
mkdir -p "$build/logs"

run() {
  local target=$1
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  # A target may have a dictionary of the words its reader looks for.
  local dict=()
  [ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
  if nice "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/" "${dict[@]}" \
      "$build/corpus/$target" "tests/fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1; then
    echo "fuzz: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$') runs in ${seconds}s, no crash"
  else
    echo "fuzz: $target: FAILED (see $build/logs/$target.log and $build/artifacts/$target/)"
    tail -n 40 "$build/logs/$target.log"
    return 1
  fi
}

failed=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
