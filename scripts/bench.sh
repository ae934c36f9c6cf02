#!/usr/bin/env bash
# Runs the benchmarks and writes bench/results/: the Octave problems
# (bench/octave) with HALYXS and with Octave's lsode, ode45, ode23 and
# ode23s, the cost of forward sensitivities (bench/hxg_sens_cost.m), then
# the C++ benchmarks (bench/bench_*.cpp), whose output is appended to the
# report.
#
# Usage: bash scripts/bench.sh [--quick]
#   --quick   three tolerances, one timed run each, smaller C++ sizes
# Installs what is missing (with the plotting packages), builds the module
# and the C++ benchmarks into build/ (or $HALYXS_BUILD_DIR), and leaves
# report.md, results.csv, results.mat, work_precision.png and cpp.txt in
# bench/results/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALYXS_BUILD_DIR:-$root/build}
out=$root/bench/results
quick=false
for arg in "$@"; do
  case $arg in
    --quick) quick=true ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown argument $arg (try --help)" >&2; exit 2 ;;
  esac
done

HALYXS_PLOTS=1 bash "$root/scripts/install_deps.sh"
# Only the module and the benchmark programs: the test programs and the
# sanitizer builds are not needed here.
programs=()
for src in "$root"/bench/bench_*.cpp; do
  [ -e "$src" ] && programs+=("$(basename "$src" .cpp)")
done
HALYXS_BUILD_DIR=$build HALYXS_TARGET=hxg bash "$root/scripts/build.sh" -DHALYXS_BUILD_BENCH=ON
built=()
for name in "${programs[@]}"; do
  if HALYXS_BUILD_DIR=$build HALYXS_TARGET=$name bash "$root/scripts/build.sh"; then
    built+=("$name")
  else
    echo "bench.sh: $name did not build; it is left out" >&2
  fi
done

mkdir -p "$out"
start=$(date +%s)
octave-cli --norc -H --no-window-system --eval \
  "addpath('$root/bench/octave'); bench_run('quick', $quick, 'builddir', '$build', 'outdir', '$out');"

report=$out/report.md

# Forward sensitivities against the plain solve and finite differences.
{
  echo "## Forward sensitivities"
  echo
  octave-cli --norc -H --no-window-system --eval \
    "addpath('$root/octave'); halyxs_setup('$build'); run('$root/bench/hxg_sens_cost.m');" 2>&1 \
    || echo "(hxg_sens_cost ended with status $?)"
  echo
} | tee -a "$report"

# Compiled right-hand sides: time per step and its growth with the size.
cpp=$out/cpp.txt
: > "$cpp"
{
  echo "## C++ benchmarks (compiled right-hand sides)"
  echo
} >> "$report"
for name in "${programs[@]}"; do
  if [[ ! " ${built[*]} " == *" $name "* ]]; then
    printf '### %s\n\nDid not build.\n\n' "$name" | tee -a "$cpp" >> "$report"
    continue
  fi
  args=()
  if $quick; then
    case $name in
      bench_stiff) args=(100000) ;;
      bench_nvector) args=(1000000) ;;
      bench_krylov_mol) args=(200000) ;;
    esac
  fi
  echo "bench.sh: $name ${args[*]}"
  {
    echo "### $name ${args[*]}"
    echo
    echo '```'
    "$build/bench/$name" "${args[@]}" 2>&1 || echo "($name ended with status $?)"
    echo '```'
    echo
  } | tee -a "$cpp" >> "$report"
done
echo "bench.sh: done in $(( $(date +%s) - start )) s; report in $report"
