#!/usr/bin/env bash
# Writes the example pictures as PNG files, without a display:
#   robertson.png  Robertson's concentrations on a logarithmic time axis
#   events.png     the bouncing ball's trajectory with its impacts
# into OUTDIR (default: plots/ in the build folder). The work-precision
# comparison is written by scripts/bench.sh (bench/results/work_precision.png).
#
# Usage: bash scripts/plots.sh [OUTDIR]
# Builds the module first; needs gnuplot and fonts (scripts/install_deps.sh
# installs them with HALYXS_PLOTS=1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYXS_BUILD_DIR:-$root/build}
out=${1:-$build/plots}
if [ -z "${HALYXS_NO_BUILD:-}" ]; then
  HALYXS_PLOTS=1 bash "$root/scripts/install_deps.sh"
  HALYXS_BUILD_DIR=$build HALYXS_TARGET=hxg bash "$root/scripts/build.sh"
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
octave-cli --norc -H --no-window-system --eval "
  addpath ('$root/octave'); addpath ('$root/scripts/plots'); halyxs_setup ('$build');
  hxplot_robertson ('$out/robertson.png');
  hxplot_events ('$out/events.png');"
