#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or the
# folder given as $HALYXS_BUILD_DIR). Extra arguments go to cmake's
# configure step; $HALYXS_TARGET limits the build to one target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYXS_BUILD_DIR:-$root/build}
bash "$root/scripts/install_deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" ${HALYXS_TARGET:+--target "$HALYXS_TARGET"}
