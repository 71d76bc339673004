#!/usr/bin/env bash
# Vectorsmith against running gs directly on the same EPS files: the overhead ratio.
# Usage: bench/vectorsmith_vs_gs.sh [build-dir] [rounds]
set -euo pipefail
build=${1:-build}
rounds=${2:-20}
vs="$build/bin/Vectorsmith"
[ -x "$vs" ] || { echo "build Vectorsmith first ($vs)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A page of many small filled and stroked shapes, and the fixture star.
{
  echo '%!PS-Adobe-3.0 EPSF-3.0'
  echo '%%BoundingBox: 0 0 612 792'
  echo '%%EndComments'
  for i in $(seq 0 1999); do
    x=$(( (i * 37) % 600 )); y=$(( (i * 53) % 780 ))
    echo "$((i % 3 == 0)) $((i % 3 == 1)) $((i % 3 == 2)) setrgbcolor newpath $x $y 6 0 360 arc fill"
  done
  echo 'showpage'
} > "$work/many.eps"
cp "$(dirname "$0")/../tests/fixtures/vectorsmith/star.eps" "$work/star.eps"

now() { date +%s.%N; }
for f in star many; do
  t0=$(now)
  for _ in $(seq "$rounds"); do "$vs" "$work/$f.eps" "$work/$f-vs.pdf" >/dev/null; done
  t1=$(now)
  for _ in $(seq "$rounds"); do
    gs -q -dSAFER -dBATCH -dNOPAUSE -dNOPROMPT -sDEVICE=pdfwrite -dEPSCrop -sOutputFile="$work/$f-gs.pdf" "$work/$f.eps" >/dev/null
  done
  t2=$(now)
  awk -v a="$t0" -v b="$t1" -v c="$t2" -v n="$rounds" -v f="$f" \
    'BEGIN { vs=(b-a)/n; gs=(c-b)/n; printf "%-5s Vectorsmith %.1f ms  gs %.1f ms  ratio %.3f\n", f, vs*1000, gs*1000, vs/gs }'
done
