#!/usr/bin/env bash
# Prints the names of the compiled dispatchers, one line, from the CMake
# list in hxg/CMakeLists.txt (the one place they are named).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sed -n '/^set(HXG_DISPATCHERS/,/)/p' "$root/hxg/CMakeLists.txt" |
  sed -e 's/set(HXG_DISPATCHERS//' -e 's/)//' | tr -s ' \n' '  ' | sed -e 's/^ *//' -e 's/ *$//'
echo
