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
## so both take the same steps with the same matrices, and a set-up at
## every step ("NewtonSetupPeriod" 1) makes the extra Jacobians a third of
## the solve's time, well above the machine's noise.  The bare
## calls and the solves are taken in turn, @var{reps} rounds (default
## 15); each round's module cost is divided by the bare cost of the same
## round, and the ratio is the median over the rounds (given as the
## module's cost at the median bare cost): the machine's speed changes by
## up to a factor 2 between rounds, which the ratio within a round
## cancels.  Times are the process's processor time, which other
## processes on a loaded machine disturb less than the wall clock.
## @end deftypefn
function c = bench_callback_cost (reps = 15)
  K = 4000;
  A = [0, 1, 0; -1, 0, 0; 0, 0, -0.01];
  y = [1; 0; 1];
  f = @(t, y) A * y;
  g = @(t, y) y(3) + 10;
  jac = @(t, y, fy) A;
  dense = {"LinearSolver", "Dense", "JacobianFn", jac, "NewtonSetupPeriod", 1};
  n = zeros (reps, 7);   # bare rhs, root, Jacobian; plain, rooted, kept, fresh solves
  for r = 1:reps
    n(r, 1) = bare_cost (K, f, y);
    n(r, 2) = bare_cost (K, g, y);
    n(r, 3) = bare_cost (K, jac, y, y);
    [n(r, 4), st] = solve_cost (f, "Adams", "Functional", y, 100);
    [n(r, 5), sr] = solve_cost (f, "Adams", "Functional", y, 100, "NumRoots", 1, "RootsFn", g);
    [n(r, 6), sk] = solve_cost (f, "BDF", "Newton", y, 100, dense{:});
    [n(r, 7), sf] = solve_cost (f, "BDF", "Newton", y, 100, dense{:}, "JacobianMaxAge", 0);
  endfor
  module = [n(:, 4) / st.nfe, (n(:, 5) - n(:, 4)) / sr.RootInfo.nge, ...
            (n(:, 7) - n(:, 6)) / (sf.LSInfo.njeD - sk.LSInfo.njeD)];
  ## Each round's module cost against the bare cost of the same round, so
  ## that a slow phase of the machine slows both alike.
  ratio = median (module ./ n(:, 1:3), 1);
  bare = median (n(:, 1:3), 1);
  names = {"rhs", "root", "jacobian"};
  for k = 1:3
    c.(names{k}) = [bare(k), ratio(k) * bare(k)];
  endfor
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
