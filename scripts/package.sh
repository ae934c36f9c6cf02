#!/usr/bin/env bash
# Makes the Octave package halyxs-VERSION.tar.gz in the build folder (or
# $HALYXS_BUILD_DIR) and prints its path last. Install it in Octave with
#   pkg install halyxs-VERSION.tar.gz; pkg load halyxs
# which needs only octave and liboctave-dev (mkoctfile), no CMake.
#
# Sources are collected by globbing their folders, so files added there
# are packaged without changing this script.
set -euo pipefail
shopt -s globstar nullglob
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYXS_BUILD_DIR:-$root/build}
version=$(sed -n 's/^project(halyxs VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }

mkdir -p "$build"
stage=$(mktemp -d "$build/package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
pkg=$stage/halyxs
mkdir -p "$pkg/inst" "$pkg/src"

sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date +%F)/" \
    "$root/package/DESCRIPTION.in" > "$pkg/DESCRIPTION"
cp "$root/package/COPYING" "$pkg/"
sed -e "s/@DISPATCHERS@/$(bash "$root/scripts/dispatchers.sh")/" \
    "$root/package/Makefile" > "$pkg/src/Makefile"

# The front end with its private helpers. Left out: halyxs_setup, which
# puts a CMake build on the path (pkg load does that for a package), and the
# example scripts, whose plain comment headers pkg's help index rejects
# with a warning at every install.
cd "$root/octave"
for f in **/*.m; do
  case "$f" in
    halyxs_setup.m | examples/*) continue ;;
  esac
  mkdir -p "$pkg/inst/$(dirname "$f")"
  cp "$f" "$pkg/inst/$f"
done

# The C++ sources keep their folders, so that the includes resolve as in
# the CMake build.
cd "$root"
for f in include/**/*.h src/quandris/*.{cpp,h} src/nvec_ser/*.{cpp,h} src/halyxs/*.{cpp,h} \
         nvector/src/*.{cpp,h} hxg/src/*.{cpp,h} hxg/dispatch/*.{cpp,h}; do
  mkdir -p "$pkg/src/$(dirname "$f")"
  cp "$f" "$pkg/src/$f"
done

# The function index by category, from the files that are packaged.
names() { for f in "$@"; do basename "$f" .m; done | sort | tr '\n' ' '; }
{
  echo "halyxs >> HALYXS ODE solvers"
  echo "Solver function (called as ode45)"
  echo " $(names "$pkg"/inst/hxode*.m)"
  echo "Problem set-up, solve and results"
  echo " $(names "$pkg"/inst/Halyx*.m)"
  echo "Dispatchers (called by the module, not by users)"
  echo " $(sed -n 's/^DISPATCHERS := //p' "$pkg/src/Makefile")"
} > "$pkg/INDEX"

tarball=$build/halyxs-$version.tar.gz
tar -C "$stage" -czf "$tarball" halyxs
echo "$tarball"
