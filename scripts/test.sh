#!/usr/bin/env bash
# Builds everything (plain and sanitizer builds) and runs the whole test
# suite through CTest: the C++ suites, their sanitizer twins and the Octave
# suites.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYXS_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh" -DHALYXS_SANITIZE=ON
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
