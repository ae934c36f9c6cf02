## Cost per user call of whole stiff Van der Pol solves (2 components,
## eps = 1e-6) with the tuned BDF row of the benchmark table against
## lsode, at several tolerances (bench/octave/bench_call_cost_vs_lsode.m
## says how it is measured). Run from the top of the tree after a build:
##   octave-cli --norc -H --eval "addpath('octave'); halyxs_setup('build'); run('bench/hxg_vdpol_call_cost.m')"
## Set reps (default 20) and rtols before the run to change them.

addpath (fullfile (fileparts (mfilename ("fullpath")), "octave"));
if (! exist ("reps", "var"))
  reps = 20;
endif
if (! exist ("rtols", "var"))
  rtols = [1e-4, 1e-6, 1e-8];
endif
p = bench_prob_vdpol ();
printf ("%-8s %10s %10s %10s %10s %10s %9s\n", "rtol", "hx calls", "hx us/call",
        "ls calls", "ls us/call", "time ratio", "per call");
for rtol = rtols
  c = bench_call_cost_vs_lsode (p, rtol, reps);
  printf ("%-8.0e %10d %10.3f %10d %10.3f %10.3f %9.3f\n", rtol, c.calls(1), c.us(1),
          c.calls(2), c.us(2), c.ratio, c.us(1) / c.us(2));
endfor
