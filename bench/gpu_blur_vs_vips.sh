#!/usr/bin/env bash
# The GPU Gaussian blur (radius 10, on llvmpipe) against libvips (vips gaussblur, sigma
# 10) and ImageMagick (-gaussian-blur 0x10) on the same 4096 x 2458 RGBA photo, and the
# rotoscope at level 0.55 with its stages.
# Usage: bench/gpu_blur_vs_vips.sh [build-dir] [pairs] [photo]
#
# Ours is compute only (upload, both passes, read-back), timed inside bench_gpu_filters
# after an untimed warm-up run. The peers are timed as whole commands on their own
# memory-mapped formats (.v, .mpc), so loading and saving cost little; the same
# command's plain copy is timed beside it and subtracted to give their compute.
# Every side is timed twice over, and each ratio divides like by like: real time by real
# time, processor time (all threads: ours of its process during the work, the peers'
# user and system time of the command) by processor time.
# Each pair runs ours and the peers in turn, ours first in odd pairs and last in even
# ones; every figure is printed as min and median over the pairs. Everything runs on the
# same cores (TF_BENCH_CORES, default 6,7) with as many threads.
set -euo pipefail
build=${1:-build}
pairs=${2:-5}
photo=${3:-$(dirname "$0")/../tests/fixtures/photos/coffee.png}
bench="$build/bench/ZVGraphicsKit/gpu/bench_gpu_filters"
[ -x "$bench" ] || { echo "build bench_gpu_filters first ($bench; -DTOONFOLD_BUILD_BENCH=ON)"; exit 1; }
command -v vips >/dev/null || { echo "vips missing (libvips-tools)"; exit 1; }
command -v convert >/dev/null || { echo "convert missing (imagemagick)"; exit 1; }
cores=${TF_BENCH_CORES:-6,7}
threads=$(awk -F, '{ print NF }' <<<"$cores")
export LP_NUM_THREADS=$threads VIPS_CONCURRENCY=$threads MAGICK_THREAD_LIMIT=$threads OMP_NUM_THREADS=$threads
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert "$photo" -resize '4096x2458!' -alpha set -define png:compression-level=1 "$work/photo.png"
vips copy "$work/photo.png" "$work/photo.v"
convert "$work/photo.png" "$work/photo.mpc"

run() { taskset -c "$cores" nice "$@"; }
# "<real> <processor>" seconds of one command (its children included).
timed() {
  local out
  out=$( { TIMEFORMAT='%R %U %S'; time run "$@" >/dev/null 2>&1; } 2>&1 ) || return 1
  awk '{ printf "%.3f %.3f", $1, $2 + $3 }' <<<"$out"
}
# Ours: "<real> <processor>" of the work, from its first timed run.
ours() {
  run "$bench" "$work/photo.png" blur 10 1 2>/dev/null |
    awk '/^run 1/ { for (i = 1; i < NF; i++) if ($i == "total") { real = $(i + 1); break }
                   printf "%.3f %.3f", real, $(NF - 1) }'
}
vips_blur() { timed vips gaussblur "$work/photo.v" "$work/vips.v" 10; }
# The same reach as ours (3 sigma: the mask ends where it falls below 0.011 of its
# peak; vips's default, 0.2, ends it at 1.8 sigma).
vips_reach() { timed vips gaussblur "$work/photo.v" "$work/vips.v" 10 --min-ampl 0.011; }
vips_copy() { timed vips copy "$work/photo.v" "$work/vips.v"; }
magick_blur() { timed convert "$work/photo.mpc" -gaussian-blur 0x10 "$work/magick.mpc"; }
magick_copy() { timed convert "$work/photo.mpc" "$work/magick.mpc"; }

echo "machine: $(nproc --all) cores, ours and the peers on cores $cores, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "warm-up"; ours >/dev/null; vips_blur >/dev/null; vips_copy >/dev/null; magick_copy >/dev/null
results="$work/results"
for i in $(seq "$pairs"); do
  if [ $((i % 2)) -eq 1 ]; then
    o=$(ours); vb=$(vips_blur); vr=$(vips_reach); vc=$(vips_copy); mb=$(magick_blur); mc=$(magick_copy)
  else
    mc=$(magick_copy); mb=$(magick_blur); vc=$(vips_copy); vr=$(vips_reach); vb=$(vips_blur); o=$(ours)
  fi
  echo "pair $i (real, processor s): ours $o | vips $vb, same reach $vr (copy $vc) | ImageMagick $mb (copy $mc)"
  echo "$o $vb $vc $mb $mc $vr" >> "$results"
done
# Columns: ours, vips, vips copy, ImageMagick, its copy, vips same reach; each real then
# processor seconds.
for kind in real processor; do
  awk -v kind="$kind" '
    function sort(a, n,   i, j, t) { for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t } }
    function report(name, a, n) { sort(a, n); printf "%-58s min %8.3f  median %8.3f\n", name " (" kind ")", a[1], (n % 2 ? a[(n+1)/2] : (a[n/2] + a[n/2+1]) / 2) }
    { c = kind == "real" ? 1 : 2
      o_ = $(c); v_ = $(2 + c); vc_ = $(4 + c); m_ = $(6 + c); mc_ = $(8 + c); vr_ = $(10 + c)
      n++; o[n] = o_; v[n] = v_; vc[n] = v_ - vc_; m[n] = m_; mc[n] = m_ - mc_; vr[n] = vr_
      rv[n] = o_ / v_; rvc[n] = o_ / (v_ - vc_); rvr[n] = o_ / (vr_ - vc_); rm[n] = o_ / m_; rmc[n] = o_ / (m_ - mc_) }
    END {
      report("ours, s (upload, two passes, read-back)", o, n)
      report("vips gaussblur, s (whole command)", v, n)
      report("vips gaussblur less vips copy, s", vc, n)
      report("vips gaussblur --min-ampl 0.011, s (whole)", vr, n)
      report("convert -gaussian-blur, s (whole command)", m, n)
      report("convert -gaussian-blur less copy, s", mc, n)
      report("ratio ours / vips (whole)", rv, n)
      report("ratio ours / vips (less copy)", rvc, n)
      report("ratio ours / vips same reach (less copy)", rvr, n)
      report("ratio ours / ImageMagick (whole)", rm, n)
      report("ratio ours / ImageMagick (less copy)", rmc, n)
    }' "$results"
done

echo "rotoscope, level 0.55 (type 0, borders), $pairs runs after a warm-up:"
run "$bench" "$work/photo.png" rotoscope 0.55 "$pairs" 2>/dev/null
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
