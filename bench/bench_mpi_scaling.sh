#!/usr/bin/env bash
# Strong and weak scaling of the distributed 2-D Brusselator (examples/mpi)
# on this machine: the same global grid on 1 to P processes, then the same
# block per process (the global grid grows with the process grid, at the
# grid spacing of the one-process run, so that every block sees the same
# problem). Each point is the best time per step of R runs; the runs of a
# round go through all process counts before the next round starts, so
# that a burst of load on a shared machine does not spoil one point only.
#
# Usage: bash bench/bench_mpi_scaling.sh [--max P] [--repeat R]
#          [--strong MXxMY] [--weak LXxLY] [--tout T] [--series S]
#   defaults: P 8, R 3, strong 256x256, weak 128x128 per process, T 1,
#   S "strong weak" (one of them to run only that series)
# Efficiency: t1 / (P tP) strong, t1 / tP weak (t: time per step). The
# exchange and reduction columns are the shares of the integration time of
# the best run, mean over the processes; "load" is the machine's one-minute
# load average as that run started. The core count and the load (uptime)
# before and after are printed with the tables.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
max=8 repeat=3 strong=256x256 weak=128x128 tout=1 series="strong weak"
while [ $# -gt 0 ]; do
  case $1 in
    --max) max=$2 ;;
    --repeat) repeat=$2 ;;
    --strong) strong=$2 ;;
    --weak) weak=$2 ;;
    --tout) tout=$2 ;;
    --series) series=$2 ;;
    *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
  shift 2
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Build (or check) the program once; say why when that fails.
bash "$root/scripts/mpi_example.sh" 1 --help > /dev/null 2> "$work/build.log" ||
  { cat "$work/build.log" >&2; exit 1; }

# One run: the one-minute load as it starts and the report, into
# $work/<kind>.<np>.<round>.
run() {
  local kind=$1 np=$2 round=$3 out=$work/$1.$2.$3
  shift 3
  echo "load: $(cut -d ' ' -f 1 /proc/loadavg)" > "$out"
  HALYXS_NO_BUILD=1 bash "$root/scripts/mpi_example.sh" "$np" "$@" --tout "$tout" \
    >> "$out" 2>&1 || echo "(failed)" >> "$out"
}

# The table of one kind from the best run of each process count.
table() {
  local kind=$1
  for np in $(seq 1 "$max"); do
    for f in "$work/$kind.$np".*; do
      awk -v np="$np" '
        /processes as/ { for (i = 1; i <= NF; i++) if ($i == "as") pgrid = $(i + 1) "x" substr($(i + 3), 1, length($(i + 3)) - 1) }
        /^steps:/ { steps = $2 }
        /^linear iterations:/ { nli = $3 }
        /^time per step:/ { tps = $4 }
        /^exchange:/ { ex = $2 }
        /^reductions:/ { red = $2 }
        /^load:/ { load = $2 }
        END { if (tps != "") print np, pgrid, steps, nli, tps, ex, red, load }' "$f"
    done | sort -g -k5 | head -1
  done | awk -v kind="$kind" '
    NR == 1 { t1 = $5 }
    { eff = (kind == "strong") ? t1 / ($1 * $5) : t1 / $5
      printf "%3d %6s %6d %6d %12.4e %8.2f %9.1f %% %8.1f %% %8.1f %% %6.1f\n",
             $1, $2, $3, $4, $5, t1 / $5, 100 * eff, $6, $7, $8 }'
}

header() {
  printf "%3s %6s %6s %6s %12s %8s %11s %10s %10s %6s\n" P procs steps nli "s per step" \
    speed-up efficiency exchange reductions load
}

# The arguments of a series' runs.
series_args() {
  if [ "$1" = strong ]; then
    echo --grid "$strong"
  else
    echo --local "$weak" --spacing "$(awk -v l="${weak%x*}" 'BEGIN { print 1 / (l - 1) }')"
  fi
}

echo "machine: $(nproc) cores; load before: $(uptime | sed 's/.*load average: //')"
for round in $(seq 1 "$repeat"); do
  for np in $(seq 1 "$max"); do
    for kind in $series; do
      # shellcheck disable=SC2046
      run "$kind" "$np" "$round" $(series_args "$kind")
    done
  done
done
echo "load after: $(uptime | sed 's/.*load average: //')"
for kind in $series; do
  echo
  if [ "$kind" = strong ]; then
    echo "strong scaling: $strong grid, best of $repeat"
  else
    echo "weak scaling: $weak points per process, best of $repeat"
  fi
  header
  table "$kind"
done
