## -*- texinfo -*-
## @deftypefn {} {@var{s} =} bench_solvers ()
## Return the table of solvers that the benchmarks compare.
##
## Each entry has a short @code{name}, a @code{label} for reports, the
## class of problems it runs on (@code{stiff} true: stiff problems only;
## false: non-stiff problems only), @code{ours} (true for this system's
## methods, false for the peers), @code{tuned} (true for this system's
## methods with options chosen for speed instead of the defaults) and
## @code{run}, a handle
## @code{r = run (p, rtol, count, budget)} returning a result of
## @code{bench_result}.  The peers are Octave's own lsode, ode45, ode23 and
## ode23s.
##
## The tuned rows: on stiff problems a fresh Jacobian at every set-up of
## the iteration matrix (the suite's Jacobians cost about one right-hand
## side call), the loosest corrector test (with fresh Jacobians it saves
## 0.05 to 0.3 Newton iterations per step, 10 to 20% of the evaluations),
## a small rate assumed after a set-up (a first correction that the test
## would iterate again goes to the error test instead) and a set-up at
## least every 8 steps (fresher Jacobians, fewer error-test failures and
## steps; the two save another 5 to 15% of the calls), and failure limits
## that let a step at a front go on; on
## non-stiff problems one functional iteration per attempt with the
## loosest test, so that a step costs one evaluation and a step whose
## corrector does not settle is retried smaller instead of iterated.
## @end deftypefn
function s = bench_solvers ()
  stiff_tuned = {"JacobianMaxAge", 0, "NonlinConvCoef", 1, "NewtonSetupRate", 0.1, ...
                 "NewtonSetupPeriod", 8, "MaxErrTestFails", 20, "MaxConvFails", 20};
  nonstiff_tuned = {"NonlinConvCoef", 1, "MaxNonlinIters", 1};
  s = struct ("name", {}, "label", {}, "stiff", {}, "ours", {}, "tuned", {}, "run", {});
  s(end+1) = entry ("halyxs-bdf", "HALYXS BDF, Newton", true, true,
                    @(p, rt, c, b) bench_solver_halyxs (p, rt, c, b, "BDF"));
  s(end+1) = entry ("halyxs-bdf-tuned", "HALYXS tuned BDF, Newton", true, true,
                    @(p, rt, c, b) bench_solver_halyxs (p, rt, c, b, "BDF", stiff_tuned{:}));
  s(end+1) = entry ("lsode-bdf", "lsode stiff (BDF)", true, false,
                    @(p, rt, c, b) bench_solver_lsode (p, rt, c, b, "stiff"));
  s(end+1) = entry ("ode23s", "ode23s", true, false,
                    @(p, rt, c, b) bench_solver_ode (p, rt, c, b, @ode23s));
  s(end+1) = entry ("halyxs-adams", "HALYXS Adams, functional", false, true,
                    @(p, rt, c, b) bench_solver_halyxs (p, rt, c, b, "Adams"));
  s(end+1) = entry ("halyxs-adams-tuned", "HALYXS tuned Adams, functional", false, true,
                    @(p, rt, c, b) bench_solver_halyxs (p, rt, c, b, "Adams", nonstiff_tuned{:}));
  s(end+1) = entry ("lsode-adams", "lsode non-stiff (Adams)", false, false,
                    @(p, rt, c, b) bench_solver_lsode (p, rt, c, b, "non-stiff"));
  s(end+1) = entry ("ode45", "ode45", false, false,
                    @(p, rt, c, b) bench_solver_ode (p, rt, c, b, @ode45));
  s(end+1) = entry ("ode23", "ode23", false, false,
                    @(p, rt, c, b) bench_solver_ode (p, rt, c, b, @ode23));
endfunction

function e = entry (name, label, stiff, ours, run)
  tuned = ! isempty (strfind (name, "-tuned"));
  e = struct ("name", name, "label", label, "stiff", stiff, "ours", ours, "tuned", tuned,
              "run", run);
endfunction
