#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, when it is
# missing: cmake, a C++ compiler, Octave with its development files,
# GoogleTest, Google Benchmark, valgrind (the module's leak check) and
# Open MPI (the parallel vector and its tests).
# Safe to run again; installs nothing that is already there.
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
command -v octave-cli >/dev/null 2>&1 || need+=(octave)
command -v mkoctfile >/dev/null 2>&1 || need+=(liboctave-dev)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v valgrind >/dev/null 2>&1 || need+=(valgrind)
dpkg -s libopenmpi-dev >/dev/null 2>&1 || need+=(libopenmpi-dev)
command -v mpirun >/dev/null 2>&1 || need+=(openmpi-bin)
if [ "${HALYXS_PLOTS:-0}" = 1 ]; then
  command -v gnuplot >/dev/null 2>&1 || need+=(gnuplot-nox)
  dpkg -s fonts-freefont-otf >/dev/null 2>&1 || need+=(fonts-freefont-otf)
fi

[ ${#need[@]} -eq 0 ] && exit 0

echo "Installing: ${need[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "Need root or sudo to install: ${need[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
