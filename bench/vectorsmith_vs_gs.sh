#!/usr/bin/env bash
# Vectorsmith against running gs directly on the same EPS files: the overhead ratio
# (Vectorsmith's time over gs's: 1.0 is no overhead), as minimum and median of
# alternating pairs after one warm-up run of each (bench/README.md).
#
#   bench/vectorsmith_vs_gs.sh [build-dir] [pairs]
set -euo pipefail
build=${1:-build}
pairs=${2:-20}
vs="$build/bin/Vectorsmith"
[ -x "$vs" ] || { echo "build Vectorsmith first ($vs)"; exit 1; }
source "$(dirname "$0")/support/side_by_side.sh"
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

for f in star many; do
  eval "ours_$f() { \"\$vs\" \"\$work/$f.eps\" \"\$work/$f-vs.pdf\"; }"
  eval "gs_$f() { gs -q -dSAFER -dBATCH -dNOPAUSE -dNOPROMPT -sDEVICE=pdfwrite -dEPSCrop -sOutputFile=\"\$work/$f-gs.pdf\" \"\$work/$f.eps\"; }"
  side_by_side "$f" "$pairs" ours/peer "ours_$f" "gs_$f"
done
