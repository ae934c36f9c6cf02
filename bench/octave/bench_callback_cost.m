## -*- texinfo -*-
## @deftypefn {} {@var{c} =} bench_callback_cost ()
## @deftypefnx {} {@var{c} =} bench_callback_cost (@var{reps})
## Return the cost in seconds of one right-hand side, root and Jacobian
## call through the HALYXS module against a bare interpreted call of the
## same function, for a 3-component linear problem (an oscillator with a
## slowly decaying third component).  Fields "rhs", "root" and "jacobian"
## are each [bare, module]; "same_steps" is false when the solves compared
## took different steps (the figures are then rough).
##
## The right-hand side figure is a whole solve's time over its evaluations,
## so it also holds the integrator's own (small) share per evaluation.  The
## root figure is the extra time of the same solve with a root function
## that never changes sign (the same steps), per root evaluation.  The
## Jacobian figure is the extra time of a BDF solve that refreshes the
## user's Jacobian at every set-up ("JacobianMaxAge" 0) over the same solve
## that keeps it, per extra Jacobian evaluation: the Jacobian is constant,
## so both take the same steps with the same matrices; a square-wave
## forcing of the third component makes the set-ups frequent.  Each figure is the
## best of @var{reps} runs (default 15), taken in turn, since the machine's
## noise is larger than the differences.  Times are the process's processor
## time, which other processes on a loaded machine disturb less than the
## wall clock.
## @end deftypefn
function c = bench_callback_cost (reps = 15)
  K = 4000;
  A = [0, 1, 0; -1, 0, 0; 0, 0, -0.01];
  y = [1; 0; 1];
  f = @(t, y) A * y;
  g = @(t, y) y(3) + 10;
  jac = @(t, y, fy) A;
  forced = @(t, y) A * y + [0; 0; sign(sin (20 * t))];
  dense = {"RelTol", 1e-6, "AbsTol", 1e-8, "LinearSolver", "Dense", "JacobianFn", jac};
  best = struct ("plain", Inf, "rooted", Inf, "kept", Inf, "fresh", Inf, "brhs", Inf,
                 "broot", Inf, "bjac", Inf);
  for r = 1:reps
    best.brhs = min (best.brhs, bare_cost (K, f, y));
    best.broot = min (best.broot, bare_cost (K, g, y));
    best.bjac = min (best.bjac, bare_cost (K, jac, y, y));
    [t, st] = solve_cost (f, "Adams", "Functional", y, 100);
    best.plain = min (best.plain, t);
    [t, sr] = solve_cost (f, "Adams", "Functional", y, 100, "NumRoots", 1, "RootsFn", g);
    best.rooted = min (best.rooted, t);
    [t, sk] = solve_cost (forced, "BDF", "Newton", y, 10, dense{:});
    best.kept = min (best.kept, t);
    [t, sf] = solve_cost (forced, "BDF", "Newton", y, 10, dense{:}, "JacobianMaxAge", 0);
    best.fresh = min (best.fresh, t);
  endfor
  c.rhs = [best.brhs, best.plain / st.nfe];
  c.root = [best.broot, (best.rooted - best.plain) / sr.RootInfo.nge];
  c.jacobian = [best.bjac, (best.fresh - best.kept) / (sf.LSInfo.njeD - sk.LSInfo.njeD)];
  c.same_steps = (sr.nst == st.nst && sr.nfe == st.nfe && sk.nst == sf.nst && sk.nfe == sf.nfe);
endfunction

## The bare loops take their arguments one by one, as a user's loop would.
function s = bare_cost (K, f, y, fy)
  if (nargin < 4)
    t0 = cputime ();
    for k = 1:K
      r = f (0.1 * k, y);
    endfor
  else
    t0 = cputime ();
    for k = 1:K
      r = f (0.1 * k, y, fy);
    endfor
  endif
  s = (cputime () - t0) / K;
endfunction

function [s, st] = solve_cost (f, lmm, nls, y0, tout, varargin)
  opts = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12, "MaxNumSteps", 1e6, varargin{:});
  HalyxInit (f, lmm, nls, 0, y0, opts);
  t0 = cputime ();
  Halyx (tout);
  s = cputime () - t0;
  st = HalyxGetStats ();
  HalyxFree ();
endfunction
