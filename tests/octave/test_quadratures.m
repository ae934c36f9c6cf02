## Quadratures as users drive them: integrals of known functions of the
## solution against their exact values, with and without quadrature error
## control, the steps that a quadrature tolerance costs, the state left
## alone by uncontrolled quadratures, the monitor's yQ, statistics, the
## derivative query, re-initialization and user data.

%!function [yQ, st, t, y] = integrate (f, y0, fQ, yQ0, tout, lmm, nls, opts, qopts)
%!  HalyxInit (f, lmm, nls, 0, y0, opts);
%!  HalyxQuadInit (fQ, yQ0, qopts);
%!  [s, t, y, yQ] = Halyx (tout);
%!  assert (s, 0);
%!  st = HalyxGetStats ();
%!  HalyxFree ();
%!endfunction

%!test
%! ## One table: problem, integrands, exact integrals; each with Adams and
%! ## BDF, without and with quadrature error control.
%! decay = {@(t, y) -y, 1, @(t, y) [y; y^2], @(t) [1 - exp(-t); (1 - exp(-2 * t)) / 2]};
%! osc = {@(t, y) [y(2); -y(1)], [1; 0], @(t, y) [y' * y; y(1)^2], @(t) [t; t / 2 + sin(2 * t) / 4]};
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-11);
%! methods = {"Adams", "Functional"; "BDF", "Newton"};
%! tout = [0.5 1 3];
%! for p = {decay, osc}
%!   [f, y0, fQ, exact] = p{1}{:};
%!   for m = 1:rows (methods)
%!     for errcon = [false true]
%!       qopts = HalyxSetQuadOptions ("ErrControl", errcon, "RelTol", 1e-9, "AbsTol", 1e-11);
%!       [yQ, st] = integrate (f, y0, fQ, [0 0], tout, methods{m, :}, opts, qopts);
%!       assert (yQ, exact (tout), 2e-6);
%!       assert (st.QuadInfo.nfQe >= st.nst + 1);
%!       assert (errcon || st.QuadInfo.netfQ == 0);
%!     endfor
%!   endfor
%! endfor

%!test
%! ## A nonlinear problem without a closed form: the integrals agree with
%! ## lsode on the system augmented by them, at tight tolerances.
%! f = @(t, y) [y(1) * (1 - y(2)); y(2) * (y(1) - 1)];
%! fQ = @(t, y) [y(1); y(1) * y(2)];
%! tout = [1 3 6];
%! lsode_options ("relative tolerance", 1e-12);
%! lsode_options ("absolute tolerance", 1e-12);
%! ref = lsode (@(z, t) [f(t, z(1:2)); fQ(t, z(1:2))], [2; 1; 0; 0], [0 tout]);
%! lsode_options ("relative tolerance", sqrt (eps));
%! lsode_options ("absolute tolerance", sqrt (eps));
%! opts = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12);
%! for errcon = [false true]
%!   qopts = HalyxSetQuadOptions ("ErrControl", errcon, "RelTol", 1e-10, "AbsTol", 1e-12);
%!   [yQ, st, t, y] = integrate (f, [2; 1], fQ, [0; 0], tout, "Adams", "Functional", opts, qopts);
%!   assert (y, ref(2:end, 1:2)', 1e-7);
%!   assert (yQ, ref(2:end, 3:4)', 1e-7);
%! endfor

%!test
%! ## A fast integrand beside a slow state with a loose tolerance: without
%! ## error control the steps are those of the state and the integral is
%! ## poor; a quadrature tolerance takes more steps the tighter it is and
%! ## gives the integral to that tolerance.
%! exact = sin (20 * 2) / 20;
%! opts = HalyxSetOptions ("RelTol", 1e-4, "AbsTol", 1e-6);
%! run = @(qopts) integrate (@(t, y) -y, 1, @(t, y) cos (20 * t), 0, 2, "Adams", "Functional", opts, qopts);
%! [q0, s0] = run (HalyxSetQuadOptions ());
%! [q1, s1] = run (HalyxSetQuadOptions ("ErrControl", true, "RelTol", 1e-6, "AbsTol", 1e-6));
%! [q2, s2] = run (HalyxSetQuadOptions ("ErrControl", true, "RelTol", 1e-10, "AbsTol", 1e-10));
%! assert (s1.nst > 2 * s0.nst && s2.nst > 1.5 * s1.nst);
%! assert (abs (q1 - exact) < 1e-5 && abs (q2 - exact) < 1e-8);
%! assert (abs (q0 - exact) > 1e3 * abs (q2 - exact));

%!function d = mon_record (call, t, yQ, d)
%!  ## Keeps the time and the integral of 1 at every step.
%!  global MON
%!  if (call == 1 && ! isempty (yQ))
%!    MON(:, end+1) = [t; yQ(2)];
%!  endif
%!endfunction

%!test
%! ## Quadratures without error control leave the state, its times and its
%! ## counters bit for bit as without them; with a monitor as well, which
%! ## gets the quadratures of every step.
%! global MON
%! f = @(t, y) [y(2); -y(1)];
%! for mon = {{}, {"MonitorFn", @(call, t, y, yQ, yS, d) mon_record(call, t, yQ, d), "MonitorData", struct("n", 0)}}
%!   opts = HalyxSetOptions ("RelTol", 1e-7, "AbsTol", 1e-9, mon{1}{:});
%!   HalyxInit (f, "Adams", "Functional", 0, [1; 0], opts);
%!   [s, t, y] = Halyx ([1 2 5]);
%!   st = HalyxGetStats ();
%!   MON = zeros (2, 0);
%!   HalyxInit (f, "Adams", "Functional", 0, [1; 0], opts);
%!   HalyxQuadInit (@(t, y) [y' * y; 1], [0; 0]);
%!   [sq, tq, yq, yQ] = Halyx ([1 2 5]);
%!   stq = HalyxGetStats ();
%!   assert (isequal ({s, t, y}, {sq, tq, yq}));
%!   assert (isequal (rmfield (st, "QuadInfo"), rmfield (stq, "QuadInfo")));
%!   assert (yQ, [1 2 5; 1 2 5], 1e-5);
%!   if (! isempty (mon{1}))
%!     ## One call per step, with the integral of 1, which is the time.
%!     assert (columns (MON), stq.nst);
%!     assert (MON(2, :), MON(1, :), 1e-9);
%!   endif
%! endfor
%! HalyxFree ();
%! clear -global MON

%!test
%! ## The statistics, the derivative query, and a restart: the quadratures
%! ## of a re-initialized problem start again from the values given.
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-11);
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, opts);
%! HalyxQuadInit (@(t, y) [y; 2 * y], [0; 0]);
%! [s, t, y, yQ] = Halyx (1);
%! st = HalyxGetStats ();
%! assert (fieldnames (st.QuadInfo)', {"nfQe", "netfQ"});
%! tin = st.tcur - 0.5 * st.hlast;
%! [d0, s0] = HalyxGet ("DerivQuadrature", tin, 0);
%! [d1, s1] = HalyxGet ("derivquadrature", tin, 1);
%! assert ([s0, s1], [0, 0]);
%! assert (d0, [1; 2] * (1 - exp (-tin)), 1e-7);
%! assert (d1, [1; 2] * exp (-tin), 1e-6);
%! HalyxReInit (0, 2, opts);
%! HalyxQuadReInit ([1, 1]);
%! assert (HalyxGetStats ().QuadInfo.nfQe, 0);
%! [s, t, y, yQ] = Halyx (1);
%! assert (yQ, 1 + [2; 4] * (1 - exp (-1)), 1e-7);
%! ## Quadratures are set up before the first step; a second HalyxQuadInit
%! ## replaces them, here by three.
%! fail ("HalyxQuadInit (@(t, y) [y; y; y], zeros (3, 1))",
%!       "Error using ==> HalyxQuadInit\nQuadratures must be initialized before the first step; call HalyxReInit first.");
%! [s, t, y, yQ] = Halyx (1.5);
%! assert (rows (yQ), 2);
%! HalyxReInit (0, 1, opts);
%! HalyxQuadInit (@(t, y) [y; y; y], zeros (3, 1));
%! [s, t, y, yQ] = Halyx (2);
%! assert (size (yQ), [3, 1]);
%! HalyxFree ();

%!test
%! ## At a root and at a stop time the quadratures are those of the time
%! ## returned, in the solve and, with a monitor, in the monitored solve.
%! for mon = {{}, {"MonitorFn", @(varargin) [], "MonitorData", 1}}
%!   opts = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12, "NumRoots", 1,
%!                           "RootsFn", @(t, y) y - 0.5, mon{1}{:});
%!   HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1, opts);
%!   HalyxQuadInit (@(t, y) y, 0);
%!   [s, t, y, yQ] = Halyx (2);
%!   assert ([s, t, yQ], [2, log(2), 0.5], 1e-8);
%!   HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1,
%!              HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12, "StopTime", 1.5, mon{1}{:}));
%!   HalyxQuadInit (@(t, y) y, 0);
%!   [s, t, y, yQ] = Halyx (2);
%!   assert ([s, t, yQ], [1, 1.5, 1 - exp(-1.5)], 1e-8);
%! endfor
%! HalyxFree ();

%!test
%! ## The integrand gets the user data and may replace it; the right-hand
%! ## side then sees the new data.
%! function [yQd, flag, data] = counting (t, y, data)
%!   data.calls += 1;
%!   yQd = data.k * y;
%!   flag = 0;
%! endfunction
%! HalyxInit (@(t, y, d) -d.k * y, "Adams", "Functional", 0, 1,
%!            HalyxSetOptions ("UserData", struct ("k", 2, "calls", 0), "RelTol", 1e-9, "AbsTol", 1e-11));
%! HalyxQuadInit (@counting, 0);
%! [s, t, y, yQ] = Halyx (1);
%! assert (y, exp (-2), 1e-7);
%! assert (yQ, 1 - exp (-2), 1e-7);

%!test
%! ## Without quadratures: no QuadInfo, and the query says why.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1);
%! assert (isempty (HalyxGetStats ().QuadInfo));
%! fail ('HalyxGet ("DerivQuadrature", 0, 0)', "Quadrature integration not activated");
%! HalyxFree ();

%!error <FQ must be a function> HalyxQuadInit (3, 0)
%!error <YQ0 must be a real vector> HalyxQuadInit (@(t, y) y, {1})
%!error <YQ0 must be a real vector> HalyxQuadReInit (ones (2))
%!error <OPTIONS must be a structure \(see HalyxSetQuadOptions\)> HalyxQuadInit (@(t, y) y, 0, 5)
%!error <unknown option 'RelTolerance'; valid options are:\n  SensDependent, ErrControl, RelTol, AbsTol> HalyxSetQuadOptions ("RelTolerance", 1)
%!error <NAME, VALUE pairs> HalyxSetQuadOptions ("RelTol")

%!test
%! ## The option setter: every field, empty when unset, names matched
%! ## without regard to case, old values kept; the listing shows defaults.
%! q = HalyxSetQuadOptions ("errcontrol", true);
%! assert (fieldnames (q)', {"SensDependent", "ErrControl", "RelTol", "AbsTol"});
%! assert ({q.SensDependent, q.ErrControl, q.RelTol, q.AbsTol}, {[], true, [], []});
%! q = HalyxSetQuadOptions (q, "RelTol", 1e-8);
%! assert ({q.ErrControl, q.RelTol}, {true, 1e-8});
%! lines = strsplit (strtrim (evalc ("HalyxSetQuadOptions ()")), "\n");
%! assert (lines{1}, "HALYXS quadrature options:");
%! assert (any (! cellfun (@isempty, regexp (lines, '^\s+RelTol\s+default 0.0001$'))));
