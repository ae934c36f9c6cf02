## The corrector, error-test, Newton set-up and Jacobian-age options as
## users set them,
## on the stiff Van der Pol oscillator (eps = 1e-3, BDF, Newton with its
## analytic Jacobian): each one has the effect its help promises, the
## limits end a step with the report of the failure they bound, which
## names the option to raise, and a re-initialization without them
## repeats the default run exactly.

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
