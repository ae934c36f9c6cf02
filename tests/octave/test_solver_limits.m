## The corrector, error-test, Newton set-up, Jacobian-age and
## step-selection options as users set them, on the stiff Van der Pol
## oscillator (eps = 1e-3, BDF, Newton with its analytic Jacobian; the
## Jacobian's age on a linear stiff pair at a constant step): each one has
## the effect its help promises, the limits end a step with the report of
## the failure they bound, which names the option to raise, and a
## re-initialization without them repeats the default run exactly.

%!function opts = vdp_options (varargin)
%!  ep = 1e-3;
%!  J = @(t, y, fy) [0, 1; (-2*y(1)*y(2) - 1)/ep, (1 - y(1)^2)/ep];
%!  opts = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", 1e-8, "MaxNumSteps", 1e4,
%!                          "JacobianFn", J, varargin{:});
%!endfunction

%!function out = vdp_solve (init, opts)
%!  ## init: HalyxInit or HalyxReInit of the problem; out: {status, y, stats}.
%!  ep = 1e-3;
%!  f = @(t, y) [y(2); ((1 - y(1)^2)*y(2) - y(1))/ep];
%!  if (init)
%!    HalyxInit (f, "BDF", "Newton", 0, [2; 0], opts);
%!  else
%!    HalyxReInit (0, [2; 0], opts);
%!  endif
%!  [s, t, y] = Halyx (2);
%!  out = {s, y, HalyxGetStats()};
%!endfunction

%!function out = osc_solve (varargin)
%!  ## The harmonic oscillator with Adams and functional iteration.
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "MaxNumSteps", 1e5,
%!                          varargin{:});
%!  s0 = HalyxInit (@(t, y) [y(2); -y(1)], "Adams", "Functional", 0, [1; 0], opts);
%!  [s, t, y] = Halyx (20);
%!  out = {max(s0, s), y, HalyxGetStats()};
%!endfunction

%!function msg = vdp_error (varargin)
%!  msg = "";
%!  try
%!    vdp_solve (true, vdp_options (varargin{:}));
%!  catch err
%!    msg = err.message;
%!  end_try_catch
%!  HalyxFree ();
%!endfunction

%!test
%! ## Each option changes the run as it says, and leaving it out again
%! ## brings back the default run, bit for bit.
%! iters = @(st) st.nni / st.nst;
%! second = @(st) st.nni - st.nst - st.netf - st.ncfn;  # beyond the first of each attempt
%! cases = {
%!   {"JacobianMaxAge", 0}, @(st, d) st.LSInfo.njeD == st.nsetups && d.LSInfo.njeD < d.nsetups
%!   {"NonlinConvCoef", 1e-3}, @(st, d) iters (st) > 1.3 * iters (d)
%!   {"JacobianMaxAge", 0, "NonlinConvCoef", 1}, @(st, d) iters (st) < 0.95 * iters (d) && st.nfe < d.nfe
%!   {"MaxNonlinIters", 1, "ErrorMessages", false}, @(st, d) st.ncfn > 0 && d.ncfn == 0
%!   {"MaxErrTestFails", 100, "MaxConvFails", 100}, @(st, d) isequal (st, d)
%!   {"StepChangeThreshold", 1.2, "OrderChangeThreshold", 1.3}, @(st, d) st.nst < 0.9 * d.nst
%!   {"ErrTestFailBias", 1}, @(st, d) st.netf > 2 * d.netf
%!   {"ConvFailReduction", 0.7, "MaxNonlinIters", 1}, @(st, d) st.ncfn > 100 && st.nst < d.nst
%!   {"StepDecreaseThreshold", 1}, @(st, d) st.netf < 0.6 * d.netf && st.nsetups > d.nsetups
%!   {"NewtonSetupPeriod", 5}, @(st, d) st.nsetups >= st.nst / 5 && d.nsetups < d.nst / 5
%!   {"JacobianMaxAge", 0, "NonlinConvCoef", 1, "NewtonSetupRate", 0.1}, ...
%!     @(st, d) second (st) < second (d) / 20 && st.nfe < 0.7 * d.nfe
%! };
%! want = vdp_solve (true, vdp_options ());
%! assert (want{1}, 0);
%! for k = 1:rows (cases)
%!   [opts, effect] = cases{k, :};
%!   got = vdp_solve (false, vdp_options (opts{:}));
%!   assert (effect (got{3}, want{3}), "%s: no effect", opts{1});
%!   assert (isequal (vdp_solve (false, vdp_options ()), want),
%!           "%s: the default run does not come back", opts{1});
%! endfor
%! HalyxFree ();

%!test
%! ## The Jacobian's age is looked at when the matrix is set up, and a
%! ## Jacobian exactly "JacobianMaxAge" steps old is kept: at a constant
%! ## step and order, with a set-up every 4 steps, ages 3, 4 to 7 and 8 to 11
%! ## make a new Jacobian at every set-up, every second and every third.
%! f = @(t, y) [-y(1); -1000*(y(2) - y(1))];
%! J = @(t, y, fy) [-1, 0; 1000, -1000];
%! for c = {3, 1; 4, 2; 7, 2; 8, 3; 11, 3}'
%!   [age, every] = c{:};
%!   opts = HalyxSetOptions ("RelTol", 1e-2, "AbsTol", 1e-4, "JacobianFn", J,
%!                           "MaxOrder", 1, "InitialStep", 1e-2, "MaxStep", 1e-2,
%!                           "NewtonSetupPeriod", 4, "JacobianMaxAge", age);
%!   HalyxInit (f, "BDF", "Newton", 0, [1; 1], opts);
%!   assert (Halyx (1), 0);
%!   st = HalyxGetStats ();
%!   assert ([st.nst, st.nsetups, st.netf, st.ncfn], [100, 25, 0, 0]);
%!   assert (st.LSInfo.njeD == ceil (25 / every), "JacobianMaxAge %d: %d Jacobians",
%!           age, st.LSInfo.njeD);
%! endfor
%! HalyxFree ();

%!test
%! ## The limits end a failing step with the report of what failed.
%! assert (vdp_error (), "");
%! err = ["Error using ==> Halyx\nAt t = 1.38531e-08 and h = 1.38517e-07, the %s test failed", ...
%!        " repeatedly or with |h| = hmin.\nRaising \"%s\" allows more attempts per step."];
%! assert (vdp_error ("MaxErrTestFails", 1), sprintf (err, "error", "MaxErrTestFails"));
%! assert (vdp_error ("MaxNonlinIters", 1, "MaxConvFails", 1),
%!         sprintf (err, "corrector convergence", "MaxConvFails"));

%!test
%! ## The Newton set-up options for a cheap Jacobian keep the accuracy of
%! ## the default run, measured against a tight lsode solution, with fewer
%! ## calls of the right-hand side and the Jacobian together.
%! ep = 1e-3;
%! f = @(t, y) [y(2); ((1 - y(1)^2)*y(2) - y(1))/ep];
%! J = @(t, y) [0, 1; (-2*y(1)*y(2) - 1)/ep, (1 - y(1)^2)/ep];
%! old = {lsode_options("relative tolerance"), lsode_options("absolute tolerance")};
%! unwind_protect
%!   lsode_options ("relative tolerance", 1e-12);
%!   lsode_options ("absolute tolerance", 1e-14);
%!   x = lsode ({@(y, t) f(t, y), @(y, t) J(t, y)}, [2; 0], [0 2]);
%! unwind_protect_cleanup
%!   lsode_options ("relative tolerance", old{1});
%!   lsode_options ("absolute tolerance", old{2});
%! end_unwind_protect
%! ref = x(end, :)';
%! ## The options, and how much larger than the default's the error may be.
%! cases = {
%!   {"JacobianMaxAge", 0, "NewtonSetupPeriod", 8}, 3
%!   {"JacobianMaxAge", 4, "NewtonSetupPeriod", 4}, 4
%! };
%! err = @(out) max (abs (out{2} - ref) ./ abs (ref));
%! calls = @(out) out{3}.nfe + out{3}.LSInfo.njeD;
%! for k = 1:rows (cases)
%!   [tuned, factor] = cases{k, :};
%!   tuned = [tuned, {"NonlinConvCoef", 1, "NewtonSetupRate", 0.1}];
%!   for rtol = [1e-4, 1e-6, 1e-8]
%!     opts = @(varargin) HalyxSetOptions (vdp_options (varargin{:}), "RelTol", rtol,
%!                                         "AbsTol", rtol / 100, "MaxNumSteps", 1e5);
%!     d = vdp_solve (true, opts ());
%!     st = vdp_solve (false, opts (tuned{:}));
%!     assert (d{1} == 0 && st{1} == 0);
%!     assert (err (st) < factor * err (d), "case %d, rtol %g: error %g against %g", k,
%!             rtol, err (st), err (d));
%!     assert (calls (st) < 0.95 * calls (d), "case %d, rtol %g", k, rtol);
%!   endfor
%! endfor
%! HalyxFree ();

%!test
%! ## One functional iteration per attempt with the loosest test: every
%! ## attempt (accepted steps, error-test and corrector failures) costs
%! ## exactly one iteration, where the default iterates again on many
%! ## steps; the solution keeps the accuracy the tolerances ask for.
%! d = osc_solve ();
%! st = osc_solve ("NonlinConvCoef", 1, "MaxNonlinIters", 1);
%! HalyxFree ();
%! assert (d{1} == 0 && st{1} == 0);
%! assert (d{3}.nni > 1.3 * d{3}.nst);
%! assert (st{3}.nni, st{3}.nst + st{3}.netf + st{3}.ncfn);
%! assert (st{3}.ncfn > 0);
%! assert (st{2}, [cos(20); -sin(20)], 1e-6);

%!test
%! ## At a tight tolerance the default thresholds hold the oscillator at a
%! ## low order with a step that neither threshold lets change; milder ones
%! ## let the order rise, with far fewer steps and the accuracy asked for.
%! ## A step that also shrinks after a success keeps the step ratios near 1,
%! ## where the default order threshold can be reached.
%! d = osc_solve ("RelTol", 1e-10);
%! st = osc_solve ("RelTol", 1e-10, "StepChangeThreshold", 1.2, "OrderChangeThreshold", 1.2);
%! sd = osc_solve ("RelTol", 1e-10, "StepDecreaseThreshold", 1);
%! HalyxFree ();
%! assert (d{1} == 0 && st{1} == 0 && sd{1} == 0);
%! assert ([d{3}.qlast, st{3}.qlast, sd{3}.qlast], [5, 8, 8]);
%! assert (st{3}.nst < 0.5 * d{3}.nst);
%! assert (sd{3}.nfe < 0.6 * d{3}.nfe);
%! assert (st{2}, [cos(20); -sin(20)], 1e-7);
%! assert (sd{2}, [cos(20); -sin(20)], 1e-8);

%!test
%! ## With one corrector iteration, a step that shrinks after a success
%! ## instead of failing first saves failed attempts and evaluations on the
%! ## oscillator, at the same accuracy.
%! one = {"NonlinConvCoef", 1, "MaxNonlinIters", 1};
%! d = osc_solve (one{:});
%! st = osc_solve (one{:}, "StepDecreaseThreshold", 1);
%! HalyxFree ();
%! assert (d{1} == 0 && st{1} == 0);
%! assert (st{3}.ncfn < d{3}.ncfn / 2);
%! assert (st{3}.nfe < 0.95 * d{3}.nfe);
%! assert (st{2}, [cos(20); -sin(20)], 1e-6);

%!function out = hires_solve (tol, varargin)
%!  ## HIRES (Hairer and Wanner II, IV.10; 8 species, stiff) to t = 321.8122
%!  ## with BDF, Newton and fresh analytic Jacobians; out: {y, stats}.
%!  f = @(t, y) [-1.71*y(1) + 0.43*y(2) + 8.32*y(3) + 0.0007; 1.71*y(1) - 8.75*y(2);
%!               -10.03*y(3) + 0.43*y(4) + 0.035*y(5); 8.32*y(2) + 1.71*y(3) - 1.12*y(4);
%!               -1.745*y(5) + 0.43*y(6) + 0.43*y(7);
%!               -280*y(6)*y(8) + 0.69*y(4) + 1.71*y(5) - 0.43*y(6) + 0.69*y(7);
%!               280*y(6)*y(8) - 1.81*y(7); -280*y(6)*y(8) + 1.81*y(7)];
%!  J = @(t, y, fy) [-1.71, 0.43, 8.32, 0, 0, 0, 0, 0; 1.71, -8.75, 0, 0, 0, 0, 0, 0;
%!                   0, 0, -10.03, 0.43, 0.035, 0, 0, 0; 0, 8.32, 1.71, -1.12, 0, 0, 0, 0;
%!                   0, 0, 0, 0, -1.745, 0.43, 0.43, 0;
%!                   0, 0, 0, 0.69, 1.71, -280*y(8) - 0.43, 0.69, -280*y(6);
%!                   0, 0, 0, 0, 0, 280*y(8), -1.81, 280*y(6);
%!                   0, 0, 0, 0, 0, -280*y(8), 1.81, -280*y(6)];
%!  opts = HalyxSetOptions ("RelTol", tol, "AbsTol", 1e-6 * tol, "MaxNumSteps", 1e5,
%!                          "JacobianFn", J, "JacobianMaxAge", 0, "NonlinConvCoef", 1,
%!                          varargin{:});
%!  HalyxInit (f, "BDF", "Newton", 0, [1; 0; 0; 0; 0; 0; 0; 0.0057], opts);
%!  [s, t, y] = Halyx (321.8122);
%!  assert (s, 0);
%!  out = {y, HalyxGetStats()};
%!  HalyxFree ();
%!endfunction

%!test
%! ## Milder step- and order-change thresholds with a stronger reduction
%! ## after an error-test failure: over a range of tolerances on HIRES the
%! ## same evaluations (right-hand sides and Jacobians) buy errors several
%! ## times smaller, measured against the reference solution of the IVP
%! ## test set of Mazzia and Magherini (release 2.4).
%! ref = [0.7371312573325668e-3; 0.1442485726316185e-3; 0.5888729740967575e-4;
%!        0.1175651343283149e-2; 0.2386356198831331e-2; 0.6238968252742796e-2;
%!        0.2849998395185769e-2; 0.2850001604814231e-2];
%! err = @(y) max (abs (y - ref) ./ (abs (ref) + 1e-6));
%! work = @(st) st.nfe + st.LSInfo.njeD;
%! tols = 10 .^ -(4:0.5:9);
%! e = w = zeros (2, numel (tols));
%! for k = 1:numel (tols)
%!   d = hires_solve (tols(k));
%!   m = hires_solve (tols(k), "StepChangeThreshold", 1.2, "OrderChangeThreshold", 1.3,
%!                    "ErrTestFailBias", 10);
%!   e(:, k) = [err(d{1}); err(m{1})];
%!   w(:, k) = [work(d{2}); work(m{2})];
%! endfor
%! ## Both keep to the tolerances.
%! assert (all (all (e < 100 * [tols; tols])));
%! assert (sum (w(2, :)) < 1.05 * sum (w(1, :)));
%! assert (exp (mean (log (e(2, :) ./ e(1, :)))) < 0.6);

%!function out = backward_osc (varargin)
%!  ## The oscillator forward to t = 10 and its adjoint back to 0 with BDF;
%!  ## varargin: options of the backward problem. out: {status, yB, statsB}.
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%!  HalyxInit (@(t, y) [y(2); -y(1)], "BDF", "Newton", 0, [1; 0], opts);
%!  HalyxAdjInit (50, "Hermite");
%!  Halyx (10);
%!  HalyxInitB (@(t, y, yB) [yB(2); -yB(1)], "BDF", "Newton", 10, [1; 0],
%!              HalyxSetOptions (opts, varargin{:}));
%!  [s, t, yB] = HalyxB (0);
%!  out = {s, yB, HalyxGetStatsB(0)};
%!  HalyxFree ();
%!endfunction

%!test
%! ## The step-selection options reach a backward problem's integrator:
%! ## their classical values repeat its run exactly, others change it.
%! d = backward_osc ();
%! assert (d{1}, 0);
%! assert (d{2}, [cos(10); sin(10)], 1e-6);
%! classical = {"StepChangeThreshold", 1.5, "OrderChangeThreshold", 1.5, ...
%!              "ErrTestFailBias", 6, "ConvFailReduction", 0.25, "StepDecreaseThreshold", 0, ...
%!              "OrderDecreaseBias", 6};
%! assert (isequal (backward_osc (classical{:}), d));
%! for opts = {{"StepChangeThreshold", 1.2, "OrderChangeThreshold", 1.3}, ...
%!             {"StepDecreaseThreshold", 1}, {"OrderDecreaseBias", 1.5}}
%!   m = backward_osc (opts{1}{:});
%!   assert (m{1}, 0);
%!   assert (! isequal (m{3}, d{3}), "%s: no effect", opts{1}{1});
%!   assert (m{2}, [cos(10); sin(10)], 1e-6);
%! endfor
