#!/usr/bin/env bash
# Draws the example pictures with scripts/plots.sh (each example called
# with "png" and a folder) and the work-precision comparison of a small
# benchmark run, from the build in $1, into a scratch folder; each must be
# a PNG of its size with a drawing in it, not a blank canvas. Exits 77
# (skipped) when there is no gnuplot toolkit to draw without a display.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v gnuplot > /dev/null ||
   ! octave-cli --norc -H --no-window-system \
       --eval "exit (! any (strcmp (available_graphics_toolkits (), 'gnuplot')))"; then
  echo "no gnuplot graphics toolkit: the pictures cannot be drawn here"
  exit 77
fi
out=$(mktemp -d "${TMPDIR:-/tmp}/halyxs_plots.XXXXXX")
trap 'rm -rf "$out"' EXIT
HALYXS_NO_BUILD=1 HALYXS_BUILD_DIR=$1 bash "$root/scripts/plots.sh" "$out/examples"
octave-cli --norc -H --no-window-system --eval "
  addpath ('$root/bench/octave');
  evalc ('bench_run (\"problems\", {\"rober\"}, \"solvers\", {\"halyxs-bdf\", \"lsode-bdf\"}, \"tols\", [1e-4 1e-6], \"reps\", 1, \"outdir\", \"$out/bench\", \"builddir\", \"$1\")');"

# check FILE MINWIDTH MINHEIGHT MAXWIDTH MAXHEIGHT MINBYTES: the PNG
# signature, the IHDR chunk's width and height (bytes 17-24) in range, and
# more bytes than empty axes take at that size (11 kB at 800x600, 5 kB for
# the benchmark's panels).
status=0
check() {
  local file=$1 head w h size
  head=$(od -An -tx1 -N24 "$file" 2>/dev/null | tr -d ' \n')
  size=$(stat -c %s "$file" 2>/dev/null || echo 0)
  [ ${#head} -eq 48 ] || head=$(printf '%048d' 0)
  w=$((16#${head:32:8})) h=$((16#${head:40:8}))
  if [ "${head:0:16}" != 89504e470d0a1a0a ] || [ "$w" -lt "$2" ] || [ "$h" -lt "$3" ] ||
     [ "$w" -gt "$4" ] || [ "$h" -gt "$5" ] || [ "$size" -lt "$6" ]; then
    echo "$file: not a drawn PNG of the expected size (${w}x${h}, $size bytes)" >&2
    status=1
  fi
}
for name in robertson events mol_band mol_krylov; do
  check "$out/examples/$name.png" 800 600 800 600 15000
done
check "$out/bench/work_precision.png" 600 300 3000 3000 8000
exit $status
