#!/usr/bin/env bash
# Builds the Octave module and runs an example in Octave: the stiff
# Robertson problem by default, or octave/examples/NAME.m for "demo.sh NAME".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYXS_BUILD_DIR:-$root/build}
HALYXS_TARGET=hxg bash "$root/scripts/build.sh"
cd "$root"
octave-cli --norc -H --no-window-system --eval \
  "addpath('$root/octave'); halyxs_setup('$build'); run('$root/octave/examples/${1:-hxg_robertson}.m');"
