## Time of hxode on the stiff Van der Pol oscillator (eps = 1e-6) in each
## of its return forms, against lsode on the same problem, with the
## number of steps and evaluations. Run from the top of the tree after a
## build:
##   octave-cli --norc -H --eval "addpath('octave'); halyxs_setup('build'); run('bench/hxode_cost.m')"
## Times are the best of several runs, since the machine's noise is larger
## than the differences looked for.

f = @(t, y) [y(2); ((1 - y(1)^2)*y(2) - y(1))*1e6];
jac = @(t, y) [0, 1; (-2*y(1)*y(2) - 1)*1e6, (1 - y(1)^2)*1e6];
y0 = [2; 0];
tol = 1e-6;
reps = 7;
opts = odeset ("RelTol", tol, "AbsTol", tol);
optj = odeset (opts, "Jacobian", jac);

function [t, out] = best_of (reps, run, nout)
  t = Inf;
  out = cell (1, nout);
  for r = 1:reps
    t0 = tic ();
    [out{:}] = run ();
    t = min (t, toc (t0));
  endfor
endfunction

## name, the call to time
cases = {"[t, y], every step", @() hxode (f, [0 2], y0, opts);
         "[t, y], every step, Jacobian", @() hxode (f, [0 2], y0, optj);
         "[t, y], Refine 4", @() hxode (f, [0 2], y0, odeset (opts, "Refine", 4));
         "[t, y], 101 requested times", @() hxode (f, linspace (0, 2, 101), y0, opts);
         "sol = hxode (...)", @() hxode (f, [0 2], y0, opts);
         "[t, y, te, ye, ie], event", @() hxode (f, [0 2], y0, odeset (opts, "Events", @(t, y) deal (y(1), 0, 0)))};
nouts = [2 2 2 2 1 5];

printf ("%-32s %10s %7s\n", "hxode return form", "time (ms)", "outputs");
for c = 1:rows (cases)
  [name, run] = cases{c, :};
  [t, out] = best_of (reps, run, nouts(c));
  if (isstruct (out{1}))
    nout = numel (out{1}.x);
  else
    nout = numel (out{1});
  endif
  printf ("%-32s %10.2f %7d\n", name, 1e3 * t, nout);
endfor

lsode_options ("relative tolerance", tol);
lsode_options ("absolute tolerance", tol);
fyt = @(y, t) f (t, y);
t = best_of (reps, @() lsode (fyt, y0, [0 2]), 1);
printf ("%-32s %10.2f\n", "lsode, [0 2]", 1e3 * t);
