## -*- texinfo -*-
## @deftypefn {} {@var{c} =} bench_fixed_cost ()
## Return the fixed cost in seconds of setting up and releasing a HALYXS
## problem with a typical option set (tolerances, the dense solver with an
## analytic Jacobian, a step limit) for a 3-component problem: fields
## "options" (@code{HalyxSetOptions}), "init_free" (@code{HalyxInit} and
## @code{HalyxFree}) and "total" (all three).  Each is timed as a loop of
## whole calls, the best of several batches interleaved with the others:
## a timer around every single call would add the timer's own cost, which
## is of the same order here.  No step is taken.
## @end deftypefn
function c = bench_fixed_cost ()
  f = @(t, y) [-y(1); -2*y(2); -3*y(3)];
  jac = @(t, y, fy) diag ([-1, -2, -3]);
  y0 = [1; 2; 3];
  K = 200;
  best = Inf (1, 3);
  for r = 1:10
    t = zeros (1, 3);
    t0 = tic ();
    for k = 1:K
      o = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", 1e-8, "LinearSolver", "Dense",
                           "JacobianFn", jac, "MaxNumSteps", 1e4);
    endfor
    t(1) = toc (t0);
    t0 = tic ();
    for k = 1:K
      HalyxInit (f, "BDF", "Newton", 0, y0, o);
      HalyxFree ();
    endfor
    t(2) = toc (t0);
    t0 = tic ();
    for k = 1:K
      o = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", 1e-8, "LinearSolver", "Dense",
                           "JacobianFn", jac, "MaxNumSteps", 1e4);
      HalyxInit (f, "BDF", "Newton", 0, y0, o);
      HalyxFree ();
    endfor
    t(3) = toc (t0);
    best = min (best, t / K);
  endfor
  c = struct ("options", best(1), "init_free", best(2), "total", best(3));
endfunction
