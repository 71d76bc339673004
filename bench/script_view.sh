#!/usr/bin/env bash
# The script view on a 300-page script against a QTextEdit with the same runs, at ratios
# 1 and 2, offscreen (bench/README.md, docs/benchmarks.md):
#
#   bench/script_view.sh [--quick] <build folder>
#
# Full: 300 pages, 5 rounds, and the peak resident memory of each side after the load.
# --quick: 20 pages, one round: a smoke check. A scroll frame without ink or a failed
# step exits non-zero. The build folder is configured with the benchmarks and the
# program built when needed (TF_BUILD_JOBS compile jobs, default all cores).
set -euo pipefail
quick=0
if [ "${1:-}" = "--quick" ]; then quick=1; shift; fi
[ $# -eq 1 ] || { echo "usage: $0 [--quick] <build folder>" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
mkdir -p "$build"
build=$(cd "$build" && pwd)

source "$root/bench/support/build_bench_target.sh"
build_bench_target "$root" "$build" bench_script_view
program=$build/bench/ZVDodudKit/scriptview/bench_script_view

if [ "$quick" -eq 1 ]; then pages=20 rounds=1; else pages=300 rounds=5; fi
echo "machine: $(nproc) cores, $(uptime | sed 's/.*load/load/')"
for ratio in 1 2; do
  echo
  echo "=== ratio $ratio"
  "$program" --pages=$pages --ratio=$ratio --rounds=$rounds
done
if [ "$quick" -eq 0 ]; then
  echo
  for side in ours peer; do "$program" --pages=$pages --memory=$side | tail -1; done
fi
