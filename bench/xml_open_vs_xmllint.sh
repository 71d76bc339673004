#!/usr/bin/env bash
# Opens the XML benchmark graph's file (199,701 objects, 97 MB of XML, plain and gzip) in
# a fresh process, as a document is opened, beside `xmllint --noout --stream` reading the
# same file, and prints the time ratio (ours / xmllint; the goal is at most 2); then
# beside tinyxml2 alone parsing it and releasing its tree (ours / bare parse: the floor
# under any reader that keeps tinyxml2). Then all of it under transparent huge pages,
# where touching fresh memory costs far less.
# Prints the SHA-256 of the files written, to compare the bytes across versions (the
# root element carries the build date).
#
#   bench/xml_open_vs_xmllint.sh <build>/bench/ZVFoundation/xml/xml_graph_file [pairs]
set -euo pipefail
tool=${1:?usage: $0 <path to xml_graph_file> [pairs]}
pairs=${2:-5}
command -v xmllint >/dev/null || { echo "xmllint is missing (package libxml2-utils)" >&2; exit 1; }
source "$(dirname "$0")/support/side_by_side.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/xml-open-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$tool" write "$work/graph.xml"
"$tool" write "$work/graph.xml.gz"
for f in graph.xml graph.xml.gz; do
  printf '%-14s %10d bytes  sha256 %s\n' "$f" "$(stat -c %s "$work/$f")" "$(sha256sum <"$work/$f" | cut -d' ' -f1)"
done

ours_plain() { "$tool" read "$work/graph.xml"; }
xmllint_plain() { xmllint --noout --stream "$work/graph.xml"; }
ours_gz() { "$tool" read "$work/graph.xml.gz"; }
xmllint_gz() { xmllint --noout --stream "$work/graph.xml.gz"; }
parse_plain() { "$tool" parse "$work/graph.xml"; }
parse_gz() { "$tool" parse "$work/graph.xml.gz"; }

run_all() {
  side_by_side "graph.xml vs xmllint$1" "$pairs" ours/peer ours_plain xmllint_plain
  side_by_side "graph.xml.gz vs xmllint$1" "$pairs" ours/peer ours_gz xmllint_gz
  side_by_side "graph.xml vs bare parse$1" "$pairs" ours/peer ours_plain parse_plain
  side_by_side "graph.xml.gz vs bare parse$1" "$pairs" ours/peer ours_gz parse_gz
}
run_all ""
if grep -q '\[always\]\|\[madvise\]' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null; then
  export GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1
  run_all " (huge pages)"
else
  echo "(no run under huge pages: transparent huge pages are off on this machine)"
fi
