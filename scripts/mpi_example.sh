#!/usr/bin/env bash
# Runs the distributed 2-D Brusselator (examples/mpi, program mpi_bruss)
# on P processes of this machine, building it first when it is missing or
# out of date, the way scripts/build.sh does.
#
# Usage: bash scripts/mpi_example.sh P [options of mpi_bruss]
#   e.g. bash scripts/mpi_example.sh 4 --grid 256x256
#        bash scripts/mpi_example.sh 4 --help      (the program's options)
# The build goes to build/ (or $HALYXS_BUILD_DIR); HALYXS_NO_BUILD=1 runs
# what is there; $HALYXS_MPIRUN_FLAGS adds flags to mpirun.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYXS_BUILD_DIR:-$root/build}
np=${1:-}
if [[ ! "$np" =~ ^[1-9][0-9]*$ ]]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
shift

# Build messages go to stderr: stdout is the program's report.
if [ "${HALYXS_NO_BUILD:-0}" != 1 ]; then
  HALYXS_BUILD_DIR=$build HALYXS_TARGET=mpi_bruss bash "$root/scripts/build.sh" \
    -DHALYXS_WITH_MPI=ON >&2
fi
program=$build/examples/mpi/mpi_bruss
[ -x "$program" ] || { echo "mpi_example.sh: $program was not built (is MPI found?)" >&2; exit 1; }

# On a machine shared with other work, a process waiting in a collective
# gives its core away instead of spinning, and no process is bound to a
# core, so that the system can move it off a busy one: under load this is
# what keeps a reduction from waiting for time slices. On a machine of
# its own (HALYXS_MPI_DEDICATED=1) spinning on bound cores is faster.
if [ "${HALYXS_MPI_DEDICATED:-0}" = 1 ]; then
  flags=(--bind-to core)
else
  flags=(--bind-to none --mca mpi_yield_when_idle 1)
fi
# Open MPI refuses to start as root, and more processes than cores,
# unless told.
[ "$(id -u)" -eq 0 ] && flags+=(--allow-run-as-root)
[ "$np" -gt "$(nproc)" ] && flags+=(--oversubscribe)
# shellcheck disable=SC2086
exec mpirun "${flags[@]}" ${HALYXS_MPIRUN_FLAGS:-} -np "$np" "$program" "$@"
