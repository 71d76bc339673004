#!/usr/bin/env bash
# Packs and extracts one folder of incompressible files (500 MB by default) with our
# archiver and with bsdtar doing the same work, and prints the throughput ratio (bsdtar's
# time over ours: 1.0 is as fast as bsdtar, higher is faster), as minimum and median of
# alternating pairs after one warm-up run of each (bench/README.md).
#
# The same work: bsdtar writes and reads 64 KiB blocks as we do (-b 128), reads no ACLs,
# extended attributes, file flags or owner names when packing (we store none), and
# restores no owner, permissions beyond the umask, ACLs, attributes, flags or times when
# extracting (we restore none of them).
#
#   bench/tarchive_vs_bsdtar.sh <build>/bench/ZVFoundation/archive/tarchive_bench [megabytes] [pairs]
set -euo pipefail
tool=${1:?usage: $0 <path to tarchive_bench> [megabytes] [pairs]}
megabytes=${2:-500}
pairs=${3:-5}
command -v bsdtar >/dev/null || { echo "bsdtar is missing (package libarchive-tools)" >&2; exit 1; }
source "$(dirname "$0")/support/side_by_side.sh"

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
printf 'folder: %.0f MB\n' "$(du -sb "$source" | awk '{ print $1 / 1048576 }')"

pack_options=(-b 128 --no-acls --no-xattrs --no-fflags --numeric-owner)
extract_options=(-b 128 --no-same-owner --no-same-permissions --no-acls --no-xattrs --no-fflags -m)

# The output of the previous run is gone and the disk settled before each run.
fresh() {
  rm -rf "$work/out" "$work/out.tar" "$work/out.tfa"
  mkdir -p "$work/out"
  sync
}
ours_pack() { "$tool" pack "$source" "$work/out.tfa"; }
bsdtar_pack() { bsdtar -c "${pack_options[@]}" -f "$work/out.tar" -C "$source" .; }
ours_extract() { "$tool" unpack "$work/ours.tfa" "$work/out"; }
bsdtar_extract() { bsdtar -x "${extract_options[@]}" -f "$work/theirs.tar" -C "$work/out"; }

side_by_side pack "$pairs" peer/ours ours_pack bsdtar_pack fresh
"$tool" pack "$source" "$work/ours.tfa"
bsdtar -c "${pack_options[@]}" -f "$work/theirs.tar" -C "$source" .
side_by_side extract "$pairs" peer/ours ours_extract bsdtar_extract fresh
