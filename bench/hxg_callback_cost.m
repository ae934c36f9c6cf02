## Cost of the right-hand side, root and Jacobian calls through the HALYXS
## module against a bare call of the same Octave function, for a
## 10-component and a 3-component linear problem. Run from the top of the
## tree after a build:
##   octave-cli --norc -H --eval "addpath('octave'); halyxs_setup('build'); run('bench/hxg_callback_cost.m')"
## The 10-component right-hand side figures are the wall time of a whole
## solve divided by the number of evaluations, so they also hold the
## integrator's own (small) share per evaluation; the bare figure is an
## interpreted loop of calls, loop included. The 3-component figures are
## those of the suite's report (bench/octave/bench_callback_cost.m, whose
## help says how each is measured). The last row sets the stiff Van der
## Pol problem's whole solve per user call against lsode's
## (bench/octave/bench_call_cost_vs_lsode.m). All are the best of many
## short runs, taken in turn, since the machine's noise is larger than
## the difference.

reps = 15;
K = 4000;

## The bare loops take their arguments one by one, as a user's loop would.
function us = bare_cost (K, f, y, fy)
  if (nargin < 4)
    tic;
    for k = 1:K
      r = f (0.1 * k, y);
    endfor
  else
    tic;
    for k = 1:K
      r = f (0.1 * k, y, fy);
    endfor
  endif
  us = toc / K * 1e6;
endfunction

function [us, st] = solve_cost (f, lmm, nls, y0, tout, varargin)
  opts = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12, "MaxNumSteps", 1e6, varargin{:});
  HalyxInit (f, lmm, nls, 0, y0, opts);
  tic;
  Halyx (tout);
  us = toc * 1e6;
  st = HalyxGetStats ();
  HalyxFree ();
endfunction

function hxg_bench_print (name, bare, mod)
  printf ("%-34s %10.2f %12.2f %11.2f %7.3f\n", name, bare, mod, mod - bare, mod / bare);
endfunction

function ydot = hxg_bench_rhs (t, y)
  ydot = -0.1 * (1:10)' .* y;
endfunction

printf ("%-34s %10s %12s %11s %7s\n", "user function", "bare (us)", "module (us)",
        "difference", "ratio");

## Right-hand sides of a 10-component problem: name, function given to
## the module, user data, outputs of the bare call.
n = 10;
A = -diag (1:n) / n;
y0 = ones (n, 1);
fanon = @(t, y) A * y;
fdata = @(t, y, d) d.A * y;
fback = @(t, y, d) deal (d.A * y, 0, d);
cases = {"anonymous", fanon, [], 1;
         "named function", @hxg_bench_rhs, [], 1;
         "anonymous with user data", fdata, struct("A", A), 1;
         "user data returned", {fback, 3}, struct("A", A), 3};
for c = 1:rows (cases)
  [name, f, data, nout] = cases{c, :};
  fb = f;
  if (iscell (fb))
    fb = fb{1};
  endif
  best_bare = Inf;
  best_mod = Inf;
  for r = 1:reps
    if (isempty (data))
      best_bare = min (best_bare, bare_cost (K, fb, y0));
    elseif (nout == 1)
      best_bare = min (best_bare, bare_cost (K, fb, y0, data));
    else
      tic;
      for k = 1:K
        [yd, flag, d] = fb (0.1 * k, y0, data);
      endfor
      best_bare = min (best_bare, toc / K * 1e6);
    endif
    [us, st] = solve_cost (f, "Adams", "Functional", y0, 40, "UserData", data);
    best_mod = min (best_mod, us / st.nfe);
  endfor
  hxg_bench_print (name, best_bare, best_mod);
endfor

## The 3-component problem: right-hand side, root function and Jacobian,
## measured as the suite's report does.
addpath (fullfile (fileparts (mfilename ("fullpath")), "octave"));
c = bench_callback_cost (reps);
hxg_bench_print ("3 components: right-hand side", 1e6 * c.rhs(1), 1e6 * c.rhs(2));
hxg_bench_print ("3 components: root function", 1e6 * c.root(1), 1e6 * c.root(2));
hxg_bench_print ("3 components: Jacobian", 1e6 * c.jacobian(1), 1e6 * c.jacobian(2));
if (! c.same_steps)
  printf ("(the solves compared for the root or the Jacobian took different steps)\n");
endif

## Whole stiff Van der Pol solves with the tuned BDF row, per user call,
## against lsode's (the "bare" column) at rtol 1e-6.
c = bench_call_cost_vs_lsode (bench_prob_vdpol (), 1e-6, reps);
hxg_bench_print ("stiff Van der Pol vs lsode, per call", c.us(2), c.us(1));
