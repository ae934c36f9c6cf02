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
## The tuned rows: on stiff problems (whose Jacobians cost about one
## right-hand side call) the loosest corrector test, a small rate
## assumed after a set-up of the iteration matrix (a first correction
## that the test would iterate again goes to the error test instead: one
## Newton iteration per attempt), a set-up at least every 4 steps with a
## new Jacobian at every other one (fresher matrices make sharper error
## estimates, fewer error-test failures and fewer steps; against a fresh
## Jacobian at every set-up of the default period these three save 5 to
## 15% of the calls at matched accuracy), and failure limits that let a
## step at a front go on; on non-stiff problems one functional iteration
## per attempt with the loosest test, so that a step costs one
## evaluation and a step whose corrector does not settle is retried
## smaller instead of iterated.  Both use milder step- and order-change
## thresholds than 1.5 (at the same tolerance the errors come out
## smaller for about the same work): 1.1 for the step and 1.2 for the
## order on stiff problems, with a step that failed its error test
## retried smaller (bias 10 instead of 6), 3 to 8% less work at matched
## accuracy than 1.3 and 1.3 (measured on fine tolerance grids against
## lsode's fitted line; lower step thresholds gain more on HIRES and Van
## der Pol but lose on Robertson); 1.2 and 1.2 on non-stiff ones, where
## a step whose one iteration failed is halved instead of quartered and
## a successful step whose error allows less than its size shrinks the
## next one at once ("StepDecreaseThreshold" 1: 7% fewer evaluations on
## the orbit at matched accuracy than 1.2 and 1.2 alone, which save as
## much as 1.2 and 1.3 with it), and the order drops more readily
## ("OrderDecreaseBias" 1.5 instead of 6: 8% fewer again).
## @end deftypefn
function s = bench_solvers ()
  stiff_tuned = {"JacobianMaxAge", 4, "NonlinConvCoef", 1, "NewtonSetupRate", 0.1, ...
                 "NewtonSetupPeriod", 4, "MaxErrTestFails", 20, "MaxConvFails", 20, ...
                 "StepChangeThreshold", 1.1, "OrderChangeThreshold", 1.2, "ErrTestFailBias", 10};
  nonstiff_tuned = {"NonlinConvCoef", 1, "MaxNonlinIters", 1, "StepChangeThreshold", 1.2, ...
                    "OrderChangeThreshold", 1.2, "ConvFailReduction", 0.5, ...
                    "StepDecreaseThreshold", 1, "OrderDecreaseBias", 1.5};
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
