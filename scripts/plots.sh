#!/usr/bin/env bash
# Writes the example pictures as PNG files, without a display, by calling
# each example with ("png", OUTDIR):
#   robertson.png   Robertson's concentrations on a logarithmic time axis
#   events.png      the bouncing ball's trajectory with its impacts
#   mol_band.png    the heat equation's profiles against the exact ones
#   mol_krylov.png  the final fields of the 2-D Brusselator
#   work_precision.png  redrawn from bench/results/results.mat when
#                   scripts/bench.sh has been run (which draws it too)
# into OUTDIR (default: plots/ in the build folder).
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
results=$root/bench/results/results.mat
octave-cli --norc -H --no-window-system --eval "
  addpath ('$root/octave'); addpath ('$root/octave/examples'); halyxs_setup ('$build');
  hxg_robertson ('png', '$out');
  hxg_events ('png', '$out');
  hxg_mol_band ('png', '$out');
  hxg_mol_krylov ('png', '$out');
  if (exist ('$results', 'file'))
    addpath ('$root/bench/octave');
    load ('$results');
    bench_plot (res, '$out/work_precision.png');
    printf ('wrote %s\n', '$out/work_precision.png');
  endif"
