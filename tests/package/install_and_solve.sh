#!/usr/bin/env bash
# Builds the package tarball, installs it with pkg install into a scratch
# prefix under a scratch HOME (the user's own packages are never touched),
# then loads it in a fresh octave-cli and solves with it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/halyxs_pkg.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home
mkdir -p "$HOME"
# pkg install runs make with this many jobs.
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-4}

tarball=$(HALYXS_BUILD_DIR=$scratch bash "$root/scripts/package.sh" | tail -n 1)
list=$scratch/octave_packages
octave-cli --norc -H --no-window-system --eval "
  pkg ('prefix', '$scratch/share', '$scratch/arch');
  pkg ('local_list', '$list');
  pkg ('global_list', '$scratch/global_packages');
  pkg ('install', '-local', '$tarball');"
cd "$scratch"
octave-cli --norc -H --no-window-system --eval \
  "addpath ('$here'); hxpkg_check_installed ('$list', '$scratch', '$(bash "$root/scripts/dispatchers.sh")')"
