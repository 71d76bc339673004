# Sourced by the side-by-side scripts in bench/ (see bench/README.md): times our command
# and its peer's in alternating pairs and prints the minimum and median of the ratio,
# taken pair by pair.
#
#   side_by_side <label> <pairs> <ratio> <ours> <peer> [<prepare>]
#
# <ours>, <peer> and <prepare> name shell functions; <prepare> runs untimed before every
# timed run (clearing outputs, say). <ratio> is "peer/ours" (throughput: above 1 we are
# faster) or "ours/peer" (time: below 1 we are faster). One untimed run of each comes
# first; then the pairs, ours first in odd pairs and the peer first in even ones, so that
# neither side always runs on what the other left behind.

# The wall seconds of one run of the function named $1.
side_by_side_time() {
  local start end
  start=$EPOCHREALTIME
  "$1" >/dev/null || return 1
  end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}

side_by_side() {
  local label=$1 pairs=$2 ratio=$3 ours=$4 peer=$5 prepare=${6:-true}
  local i t_ours t_peer rows=""
  "$prepare" && "$ours" >/dev/null || { echo "$label: our command failed" >&2; return 1; }
  "$prepare" && "$peer" >/dev/null || { echo "$label: the peer's command failed" >&2; return 1; }
  for ((i = 1; i <= pairs; i++)); do
    if ((i % 2)); then
      "$prepare"; t_ours=$(side_by_side_time "$ours") || return 1
      "$prepare"; t_peer=$(side_by_side_time "$peer") || return 1
    else
      "$prepare"; t_peer=$(side_by_side_time "$peer") || return 1
      "$prepare"; t_ours=$(side_by_side_time "$ours") || return 1
    fi
    rows+="$t_ours $t_peer"$'\n'
  done
  printf '%s' "$rows" | awk -v label="$label" -v kind="$ratio" '
    # Sorts a[1..n] in place (insertion sort: a handful of runs) and gives its median.
    function median(a, n,   i, j, v) {
      for (i = 2; i <= n; i++) { v = a[i]; for (j = i - 1; j >= 1 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { o[NR] = $1; p[NR] = $2; r[NR] = kind == "peer/ours" ? $2 / $1 : $1 / $2 }
    END {
      n = NR; mo = median(o, n); mp = median(p, n); mr = median(r, n)
      printf "%-32s ours %7.3f s (min %7.3f)  peer %7.3f s (min %7.3f)  %s min %.3f median %.3f (%d pairs)\n",
             label, mo, o[1], mp, p[1], kind, r[1], mr, n
    }'
}
