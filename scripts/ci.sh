#!/usr/bin/env bash
# Every stage CI runs, in order, in the checkout it is started in: `.ci/run` runs it on a
# clean clone, and a contributor runs it before submitting so that the shared compiler
# cache already holds what CI will compile. Each stage prints its time and its compiler
# cache hit rate (docs/building.md says why each stage is there).
#
#   bash scripts/ci.sh              every stage
#   bash scripts/ci.sh tests fuzz   only the stages named (tests layering thread fuzz)
#   bash scripts/ci.sh --status     the commit at which each stage last passed here
#
# With CI=true the run keeps within a budget ($TF_CI_BUDGET_MIN minutes, 75): before each
# stage after the first, one expected to need more than the time left is skipped and
# named in the summary. Only a failing stage fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh

all_stages=(tests layering thread fuzz)
jobs=$(nproc)
# The commit at which each stage last passed in this checkout (ignored by git).
state_dir=.ci-state
# What each stage took when it last ran on this machine, cold and warm apart: kept beside
# the compiler cache, which decides which of the two the next run will be.
times_dir=${TF_CI_TIMES_DIR:-$(dirname "$CCACHE_DIR")/toonfold-ci-times}
# A stage that has passed with this cache finds its objects there: it is warm.
warm_dir=$CCACHE_DIR/toonfold-ci-warm

# Figures for a machine that has none yet, measured on 2 cores (seconds).
declare -A default_cold=([tests]=4200 [layering]=30 [thread]=2400 [fuzz]=2400)
declare -A default_warm=([tests]=1200 [layering]=30 [thread]=480 [fuzz]=600)

if [ "${1:-}" = "--status" ]; then
  head=$(git rev-parse --short HEAD)
  echo "HEAD is $head"
  for stage in "${all_stages[@]}"; do
    if [ -f "$state_dir/$stage" ]; then
      read -r commit when < "$state_dir/$stage"
      note=""
      [ "$commit" = "$head" ] || note=" (not HEAD: CI would compile what changed since)"
      printf '%-9s passed at %s on %s%s\n' "$stage" "$commit" "$when" "$note"
    else
      printf '%-9s has not passed in this checkout: CI would build it from what the cache holds\n' "$stage"
    fi
  done
  exit 0
fi

stages=("${all_stages[@]}")
[ $# -gt 0 ] && stages=("$@")
# Each stage runs as the condition of an "||", where errexit does not hold: every
# command whose failure fails the stage says so.

# The README's test command: install what is missing, build once under the address and
# undefined-behaviour sanitizers, run every test.
stage_tests() { bash scripts/test.sh; }

stage_layering() { python3 scripts/check-layering.py; }

# The programs with tests of work on several threads, under ThreadSanitizer: everything
# they link instrumented, since code the sanitizer does not see can hide an ordering.
stage_thread() {
  TF_BUILD_DIR=build-tsan TF_BUILD_TARGETS=concurrency_tests \
    bash scripts/build.sh -DTOONFOLD_SANITIZE=thread || return 1
  [ -s build-tsan/concurrency-tests.txt ] || { echo "no list of concurrency programs" >&2; return 1; }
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
stage_fuzz() { bash scripts/fuzz.sh; }

# Compiler cache counters: hits and misses so far.
cache_counts() {
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hit += $2 }
    $1 == "cache_miss" { miss += $2 }
    END { printf "%d %d\n", hit, miss }'
}

budget=$(( ${TF_CI_BUDGET_MIN:-75} * 60 ))
started=$SECONDS
summary=()
skipped=()
failed=()
mkdir -p "$state_dir" "$times_dir" "$warm_dir"

expected_seconds() {
  local stage=$1 kind=cold figure
  [ -f "$warm_dir/$stage" ] && kind=warm
  if [ -f "$times_dir/$stage.$kind" ]; then
    figure=$(cat "$times_dir/$stage.$kind")
  elif [ $kind = warm ]; then
    figure=${default_warm[$stage]:-600}
  else
    figure=${default_cold[$stage]:-1800}
  fi
  echo "$figure $kind"
}

run_stage() {
  local stage=$1 start=$SECONDS before after hits misses rate kind status=0
  read -r before_hit before_miss < <(cache_counts)
  echo "== stage $stage"
  "stage_$stage" || status=$?
  local took=$((SECONDS - start))
  read -r after_hit after_miss < <(cache_counts)
  hits=$((after_hit - before_hit))
  misses=$((after_miss - before_miss))
  rate="no compiles"
  kind=warm
  if [ $((hits + misses)) -gt 0 ]; then
    rate="$((100 * hits / (hits + misses))) % cache hits ($hits of $((hits + misses)))"
    # Mostly compiled afresh, and much of it: a cold figure. A change of a few files
    # misses on those alone and is still a warm run.
    [ $misses -gt $hits ] && [ $misses -ge 300 ] && kind=cold
  fi
  echo "$took" > "$times_dir/$stage.$kind"
  if [ $status -eq 0 ]; then
    echo "$(git rev-parse --short HEAD) $(date -u '+%Y-%m-%d %H:%M UTC')" > "$state_dir/$stage"
    touch "$warm_dir/$stage"
    summary+=("$(printf '%-9s passed  %5d s  %s' "$stage" "$took" "$rate")")
  else
    failed+=("$stage")
    summary+=("$(printf '%-9s FAILED  %5d s  %s' "$stage" "$took" "$rate")")
  fi
  echo "== stage $stage: $took s, $rate"
}

finish() {
  printf '\n== summary (%d s)\n' $((SECONDS - started))
  printf '%s\n' "${summary[@]}"
  [ ${#skipped[@]} -eq 0 ] || echo "skipped: ${skipped[*]}"
  [ ${#failed[@]} -eq 0 ] || echo "failed: ${failed[*]}"
}
trap finish EXIT

first=1
for stage in "${stages[@]}"; do
  if ! declare -F "stage_$stage" >/dev/null; then
    echo "ci: no stage '$stage' (stages: ${all_stages[*]})" >&2
    failed+=("$stage")
    continue
  fi
  if [ "${CI:-}" = "true" ] && [ $first -eq 0 ]; then
    read -r need kind < <(expected_seconds "$stage")
    left=$((budget - (SECONDS - started)))
    if [ "$left" -lt "$need" ]; then
      echo "== stage $stage skipped: $((left / 60)) min left, needs about $(((need + 59) / 60)) ($kind)"
      skipped+=("$stage")
      summary+=("$(printf '%-9s skipped: %d min left, needs about %d (%s)' "$stage" $((left / 60)) $(((need + 59) / 60)) "$kind")")
      continue
    fi
  fi
  first=0
  run_stage "$stage"
done

[ ${#failed[@]} -eq 0 ]
