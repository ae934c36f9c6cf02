## -*- texinfo -*-
## @deftypefn {} {@var{c} =} bench_fixed_cost ()
## Return the fixed cost in seconds of setting up and releasing a HALYXS
## problem with a typical option set (tolerances, the dense solver with an
## analytic Jacobian, a step limit) for a 3-component problem:
## @code{HalyxSetOptions}, @code{HalyxInit} and @code{HalyxFree}, each the
## best of several batches (fields "options", "init", "free" and their
## sum "total").  No step is taken.
## @end deftypefn
function c = bench_fixed_cost ()
  f = @(t, y) [-y(1); -2*y(2); -3*y(3)];
  jac = @(t, y, fy) diag ([-1, -2, -3]);
  y0 = [1; 2; 3];
  K = 200;
  best = Inf (1, 3);
  for r = 1:5
    t = zeros (1, 3);
    for k = 1:K
      t0 = tic ();
      o = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", 1e-8, "LinearSolver", "Dense",
                           "JacobianFn", jac, "MaxNumSteps", 1e4);
      t(1) += toc (t0);
      t0 = tic ();
      HalyxInit (f, "BDF", "Newton", 0, y0, o);
      t(2) += toc (t0);
      t0 = tic ();
      HalyxFree ();
      t(3) += toc (t0);
    endfor
    best = min (best, t / K);
  endfor
  c = struct ("options", best(1), "init", best(2), "free", best(3), "total", sum (best));
endfunction
