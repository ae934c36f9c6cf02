#!/usr/bin/env bash
# Builds the Octave module and runs the main example in Octave.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYXS_BUILD_DIR:-$root/build}
HALYXS_TARGET=hxg bash "$root/scripts/build.sh"
cd "$root"
octave-cli --norc -H --no-window-system --eval \
  "addpath('$root/octave'); halyxs_setup('$build'); run('$root/octave/examples/${1:-hxg_demo}.m');"
