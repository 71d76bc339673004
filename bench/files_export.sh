#!/usr/bin/env bash
# The standard comic opened, saved and exported through the engine, each against its floor
# in the same run, then every output checked (bench/README.md, docs/benchmarks.md):
#
#   bench/files_export.sh [--quick] <build folder>
#
# Full: 200 pages, 5 rounds, once more under transparent huge pages, and the peak resident
# memory of each work at 50 and 200 pages. --quick: 20 pages, one round, memory at 10 and
# 20 pages: a smoke check. A failed check (or a failed work) exits non-zero; a ratio over
# its goal is printed as missed. The build folder is configured with the benchmarks and
# the driver built when needed (TF_BUILD_JOBS compile jobs, default all cores).
set -euo pipefail
quick=0
if [ "${1:-}" = "--quick" ]; then quick=1; shift; fi
[ $# -eq 1 ] || { echo "usage: $0 [--quick] <build folder>" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
mkdir -p "$build"
build=$(cd "$build" && pwd)

source "$root/bench/support/build_bench_target.sh"
build_bench_target "$root" "$build" bench_files_export
driver=$build/bench/Application/Files/bench_files_export

work=$(mktemp -d "${TMPDIR:-/tmp}/files-export.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ "$quick" -eq 1 ]; then pages=20 rounds=1 small=10; else pages=200 rounds=5 small=50; fi

echo "machine: $(nproc) cores, $(uptime | sed 's/.*load/load/')"
echo "command: $0 $([ "$quick" -eq 1 ] && echo --quick) $1 (cores $(taskset -pc $$ 2>/dev/null | sed 's/.*: //'))"

# --- The ratios.
echo "== ratios, ours / floor ($pages pages, $rounds round(s); medians, minimum in brackets)"
"$driver" compare --pages="$pages" --rounds="$rounds" --out="$work/out" 2>"$work/compare.log" | tee "$work/ratios.txt" \
  || { tail -n 20 "$work/compare.log" >&2; echo "the works failed" >&2; exit 1; }
if [ "$quick" -eq 0 ]; then
  if grep -qE '\[(madvise|always)\]' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null; then
    echo "== the same under transparent huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1)"
    GLIBC_TUNABLES=glibc.malloc.hugetlb=1 "$driver" compare --pages="$pages" --rounds="$rounds" --out="$work/out-huge" \
      2>"$work/compare-huge.log" || { tail -n 20 "$work/compare-huge.log" >&2; exit 1; }
  else
    echo "== transparent huge pages are off here: no second run"
  fi
fi

# --- Peak resident memory, each work in a fresh process.
echo "== peak resident memory, $small against $pages pages (KiB; /usr/bin/time -v of the process, and the rise"
echo "   of the work over the opened comic's resident set)"
"$driver" make "$small" "$work/small.toonfold" 2>/dev/null
"$driver" make "$pages" "$work/large.toonfold" 2>/dev/null
for what in open save edit-save save-archive pdf epub cbz; do
  declare -A peak=() rise=()
  for size in small large; do
    /usr/bin/time -v "$driver" rss "$what" "$work/$size.toonfold" >"$work/rss.out" 2>"$work/rss.err" \
      || { tail -n 20 "$work/rss.err" >&2; echo "rss $what failed" >&2; exit 1; }
    peak[$size]=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/rss.err")
    read -r _ before _ high <"$work/rss.out"
    rise[$size]=$((high - before))
  done
  case $what in pdf|epub|cbz) goal="goal: the rise within 10%" ;; *) goal="reported" ;; esac
  [ "$quick" -eq 1 ] && goal="reported (quick: too few pages to judge)"
  awk -v w="$what" -v ps="${peak[small]}" -v pl="${peak[large]}" -v rs="${rise[small]}" -v rl="${rise[large]}" -v g="$goal" \
      'BEGIN {
        r = rs > 0 ? rl / rs : 0
        verdict = g ~ /goal/ ? (rs > 0 && r <= 1.1 ? ": met" : ": missed") : ""
        printf "%-13s process %7d / %7d (%.2f)   rise %7d / %7d (%.2f)   %s%s\n", w, ps, pl, pl / ps, rs, rl, r, g, verdict
      }'
done

# --- The checks of every output.
echo "== checks"
failed=0
check() {
  local name=$1; shift
  if "$@" >"$work/check.log" 2>&1; then echo "ok      $name"; else echo "FAILED  $name"; tail -n 5 "$work/check.log"; failed=1; fi
}
out=$work/out
check "gzip -t index.xml.gz" gzip -t "$out/package.toonfold/index.xml.gz"
check "xmllint --noout (the index)" sh -c "gzip -dc '$out/package.toonfold/index.xml.gz' | xmllint --noout -"
check "bsdtar -tf comic.dodud (after its 8 bytes)" sh -c "tail -c +9 '$out/comic.dodud' | bsdtar -tf - >/dev/null"
check "qpdf --check ours.pdf" qpdf --check "$out/ours.pdf"
check "epubcheck ours.epub" java -jar /usr/share/java/epubcheck.jar -q "$out/ours.epub"
check "unzip -t ours.cbz" unzip -tq "$out/ours.cbz"
if grep -q missed "$work/ratios.txt"; then echo "(ratios over their goal are listed as missed above)"; fi
exit $failed
