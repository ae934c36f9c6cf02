#!/usr/bin/env bash
# Runs cycles of set-up, solve and release and of failing calls
# (tests/octave/hxg_leak_cycle.m) in octave-cli under valgrind's memcheck,
# and fails when a leak or a memory error has a frame in the module's own
# sources. Octave itself leaves allocations behind at exit; records
# without a frame of ours are counted but not reported.
#
# Usage: scripts/valgrind_leaks.sh [MEXDIR]
#   MEXDIR: folder of hxg.mex and its dispatchers (default: build/mex).
#   HALYXS_LEAK_CYCLES: cycles of each kind (default 5; the failing calls
#   run twice as many, so that each of their five kinds comes twice).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mexdir=$(cd "${1:-$root/build/mex}" && pwd)
cycles=${HALYXS_LEAK_CYCLES:-5}
command -v valgrind >/dev/null 2>&1 || { echo "valgrind is not installed" >&2; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# --keep-debuginfo: Octave unloads the module before valgrind reports, and
# the frames of an unloaded module would otherwise have no names.
valgrind --tool=memcheck --leak-check=full --keep-debuginfo=yes --num-callers=40 \
  --log-file="$log" \
  octave-cli --norc -H --no-window-system --eval "
    addpath('$root/tests/octave'); addpath('$root/octave'); addpath('$mexdir');
    for k = 1:$cycles, hxg_leak_cycle('solve', k); end
    for k = 1:2*$cycles, hxg_leak_cycle('fail', k); end
    try, hxg(40); end_try_catch"

# Frames of ours name one of our source files: '(hxg_forward.cpp:197)'.
ours=$(find "$root/hxg" "$root/nvector" "$root/src" -name '*.cpp' -printf '%f\n' |
       sed 's/[.]/[.]/g' | paste -sd'|')

awk -v ours="\\\\((${ours}):[0-9]+\\\\)" '
  { body = $0; sub(/^==[0-9]+== ?/, "", body) }
  body == "" {
    if (record != "" && record ~ /(are (definitely|indirectly|possibly) lost|Invalid|uninitialised|Mismatched|overlap)/) {
      total++
      if (record ~ ours) { owned++; print record }
    }
    record = ""
    next
  }
  { record = record body "\n" }
  /LEAK SUMMARY/ { summary = 1 }
  summary && /(definitely|indirectly|possibly) lost:/ { print "  Octave process, " body }
  END {
    printf "valgrind: %d leak or error records, %d with a frame in the module'"'"'s sources\n", total, owned
    exit owned > 0
  }' "$log"
