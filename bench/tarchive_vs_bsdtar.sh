#!/usr/bin/env bash
# Packs and extracts one folder of incompressible files (500 MB by default) with our
# archiver and with bsdtar, and prints each one's best time and the throughput ratio
# (bsdtar's time over ours: 1.0 is as fast as bsdtar, higher is faster).
#
#   bench/tarchive_vs_bsdtar.sh <build>/bench/ZVFoundation/archive/tarchive_bench [megabytes] [runs]
set -euo pipefail
tool=${1:?usage: $0 <path to tarchive_bench> [megabytes] [runs]}
megabytes=${2:-500}
runs=${3:-3}
command -v bsdtar >/dev/null || { echo "bsdtar is missing (package libarchive-tools)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tarchive-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
source=$work/package

# Shaped like a comic package: four fifths in large pictures, the rest in small files.
large=$((megabytes * 4 / 5 / 10))
small=$(((megabytes - large * 10) * 10))
mkdir -p "$source/Images" "$source/Thumbnails" "$source/Empty"
for i in $(seq 1 "$large"); do
  head -c $((10 * 1024 * 1024)) /dev/urandom >"$source/Images/picture-$i.jpg"
done
for i in $(seq 1 "$small"); do
  head -c $((100 * 1024)) /dev/urandom >"$source/Thumbnails/Page_$i.tif"
done
total=$(du -sb "$source" | cut -f1)

# Best of the runs, in seconds; the output of the previous run is gone and the disk
# settled before each one.
best() {
  local best=
  for _ in $(seq 1 "$runs"); do
    rm -rf "$work/out" "$work/out.tar" "$work/out.tfa"
    mkdir -p "$work/out"
    sync
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-}" | awk '{t = $2 - $1; if ($3 == "" || t < $3) print t; else print $3}')
  done
  echo "$best"
}

ours_pack=$(best "$tool" pack "$source" "$work/out.tfa")
bsd_pack=$(best bsdtar -cf "$work/out.tar" -C "$source" .)
"$tool" pack "$source" "$work/ours.tfa"
bsdtar -cf "$work/theirs.tar" -C "$source" .
ours_unpack=$(best "$tool" unpack "$work/ours.tfa" "$work/out")
bsd_unpack=$(best bsdtar -xf "$work/theirs.tar" -C "$work/out")

awk -v bytes="$total" -v op=pack -v ours="$ours_pack" -v bsd="$bsd_pack" -v op2=extract \
    -v ours2="$ours_unpack" -v bsd2="$bsd_unpack" 'BEGIN {
  mb = bytes / 1048576
  printf "folder: %.0f MB\n", mb
  printf "%-8s ours %6.3f s (%7.1f MB/s)  bsdtar %6.3f s (%7.1f MB/s)  ratio %.2f\n", op, ours, mb / ours, bsd, mb / bsd, bsd / ours
  printf "%-8s ours %6.3f s (%7.1f MB/s)  bsdtar %6.3f s (%7.1f MB/s)  ratio %.2f\n", op2, ours2, mb / ours2, bsd2, mb / bsd2, bsd2 / ours2
}'
