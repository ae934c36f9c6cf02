#!/usr/bin/env bash
# Draws the example pictures with scripts/plots.sh from the build in $1
# into a scratch folder and checks that each is an 800x600 PNG.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/halyxs_plots.XXXXXX")
trap 'rm -rf "$out"' EXIT
HALYXS_NO_BUILD=1 HALYXS_BUILD_DIR=$1 bash "$root/scripts/plots.sh" "$out"
status=0
for name in robertson events; do
  file=$out/$name.png
  # The PNG signature, then the IHDR chunk's width and height (bytes 17-24).
  head=$(od -An -tx1 -N24 "$file" 2>/dev/null | tr -d ' \n')
  if [ "${head:0:16}" != 89504e470d0a1a0a ] || [ "${head:32:16}" != 0000032000000258 ]; then
    echo "$name.png is not an 800x600 PNG" >&2
    status=1
  fi
done
exit $status
