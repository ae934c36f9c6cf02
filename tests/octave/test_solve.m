## The forward solve as users drive it: output times, "OneStep", stop
## times, roots, queries, statistics and re-initialization, on
## y' = -y (y = exp(-t)) unless said otherwise.

%!shared decay, tight
%! decay = @(t, y) -y;
%! tight = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12);

%!test
%! ## Several output times, equal ones included, then a continuation.
%! HalyxInit (decay, "BDF", "Newton", 0, [1; 2], tight);
%! [s, t, y] = Halyx ([0.5 1 1 2]);
%! assert (s, 0);
%! assert (t, [0.5 1 1 2]);
%! assert (y, [1; 2] * exp (-t), 1e-8);
%! [s, t, y] = Halyx ([2.5 3]);
%! assert (t, [2.5 3]);
%! assert (y, [1; 2] * exp (-t), 1e-8);
%! ## Backward within the last step is interpolation, not integration.
%! st = HalyxGetStats ();
%! tb = st.tcur - 0.5 * st.hlast;
%! [s, t, y] = Halyx (tb);
%! assert ([s, t], [0, tb]);
%! assert (y, [1; 2] * exp (-tb), 1e-8);
%! assert (HalyxGetStats ().nst, st.nst);
%! HalyxFree ();

%!test
%! ## Integration backward in time.
%! HalyxInit (decay, "Adams", "Functional", 1, 1, tight);
%! [s, t, y] = Halyx ([0.5 0 -1]);
%! assert (y, exp (1 - t), 1e-8);
%! HalyxFree ();

%!test
%! ## "OneStep": one internal step per call; the state is that of the step.
%! HalyxInit (decay, "Adams", "Functional", 0, 1, tight);
%! tprev = 0;
%! for k = 1:5
%!   [s, t, y] = Halyx (10, "OneStep");
%!   st = HalyxGetStats ();
%!   assert ([s, st.nst, st.tcur], [0, k, t]);
%!   assert (t > tprev);
%!   assert (y, exp (-t), 1e-9);
%!   assert (HalyxGet ("DerivSolution", t, 0), y, 1e-14);
%!   tprev = t;
%! endfor
%! HalyxFree ();

%!test
%! ## Stop time: status 1 exactly at the stop time; HalyxSet moves it on.
%! HalyxInit (decay, "BDF", "Newton", 0, 1, HalyxSetOptions (tight, "StopTime", 0.7));
%! [s, t, y] = Halyx (2);
%! assert ([s, t], [1, 0.7]);
%! assert (y, exp (-0.7), 1e-8);
%! assert (HalyxSet ("StopTime", 1.5), 0);
%! [s, t, y] = Halyx (1);
%! assert ([s, t], [0, 1]);
%! [s, t, y] = Halyx (2);
%! assert ([s, t], [1, 1.5]);
%! assert (y, exp (-1.5), 1e-8);
%! HalyxFree ();

%!test
%! ## Roots: the state at the root time, the functions and directions in
%! ## "RootInfo", then the integration goes on past them.
%! g = @(t, y) [y(1) - 0.5; t - 0.3];
%! HalyxInit (decay, "BDF", "Newton", 0, 1, HalyxSetOptions (tight, "NumRoots", 2, "RootsFn", g));
%! [s, t, y] = Halyx (1);
%! st = HalyxGetStats ();
%! assert ([s, st.RootInfo.roots'], [2, 0, 1]);
%! assert (t, 0.3, 1e-10);
%! assert (y, exp (-t), 1e-9);
%! [s, t, y] = Halyx (1);
%! st = HalyxGetStats ();
%! assert ([s, st.RootInfo.roots'], [2, -1, 0]);
%! assert (t, log (2), 1e-8);
%! assert (y, 0.5, 1e-9);
%! assert (st.RootInfo.nge > 2);
%! [s, t, y] = Halyx (1);
%! assert ([s, t], [0, 1]);
%! ## A re-initialization without root functions switches them off.
%! HalyxReInit (0, 1, tight);
%! [s, t] = Halyx ([0.5 1]);
%! assert ([s, t], [0, 0.5, 1]);
%! assert (isempty (HalyxGetStats ().RootInfo));
%! HalyxFree ();

%!test
%! ## Derivatives of the interpolant and the error weights.
%! atol = [1e-6; 1e-9];
%! HalyxInit (decay, "Adams", "Functional", 0, [1; 3], HalyxSetOptions ("RelTol", 1e-8, "AbsTol", atol));
%! [s, t, y] = Halyx (1.3);
%! assert (HalyxGet ("DerivSolution", t, 1), -y, 1e-7);
%! assert (HalyxGet ("derivsolution", t, 0), y, 1e-14);
%! [ewt, s] = HalyxGet ("ErrorWeights");
%! ## The weights are those of the state at the start of the last step.
%! st = HalyxGetStats ();
%! ycur = HalyxGet ("DerivSolution", st.tcur - st.hlast, 0);
%! assert (s, 0);
%! assert (ewt, 1 ./ (1e-8 * abs (ycur) + atol), -1e-12);
%! HalyxFree ();

%!test
%! ## A time outside the last step: the integrator's report, or with
%! ## "ErrorMessages" false a zero value and status -1.
%! HalyxInit (decay, "Adams", "Functional", 0, [1; 3], tight);
%! Halyx (1);
%! try
%!   HalyxGet ("DerivSolution", 5, 0);
%!   error ("no error");
%! catch err
%!   assert (strncmp (err.message, "Error using ==> HalyxGetDky\n", 28));
%! end_try_catch
%! HalyxInit (decay, "Adams", "Functional", 0, [1; 3], HalyxSetOptions (tight, "ErrorMessages", false));
%! Halyx (1);
%! [v, s] = HalyxGet ("DerivSolution", 5, 0);
%! assert ({v, s}, {zeros(2, 1), -1});
%! [v, s] = HalyxGet ("DerivSolution", 1, 0);
%! assert (s, 0);
%! HalyxFree ();

%!test
%! ## The statistics structure: every field in order, sub-structures by
%! ## feature.
%! HalyxInit (decay, "Adams", "Functional", 0, 1, tight);
%! Halyx (1);
%! [st, s] = HalyxGetStats ();
%! assert (s, 0);
%! assert (fieldnames (st)', {"nst", "nfe", "nge", "nsetups", "netf", "nnegf", "nni", "ncfn", ...
%!                            "qlast", "qcur", "h0used", "hlast", "hcur", "tcur", ...
%!                            "RootInfo", "QuadInfo", "LSInfo", "FSAInfo"});
%! assert (cellfun (@isempty, {st.nge, st.RootInfo, st.QuadInfo, st.LSInfo, st.FSAInfo}));
%! assert (st.nst > 10 && st.nfe >= st.nst && st.tcur >= 1);
%! assert (st.nsetups, 0);
%! HalyxFree ();

%!test
%! ## Re-initialization with the same options repeats a fresh run exactly;
%! ## changed options take effect.
%! opts = HalyxSetOptions (tight, "MaxOrder", 3, "MaxNumSteps", 1e5);
%! HalyxInit (decay, "BDF", "Newton", 0, 2, opts);
%! [~, t1, y1] = Halyx ([1 2]);
%! st1 = HalyxGetStats ();
%! Halyx (5);
%! assert (HalyxReInit (0, 2, opts), 0);
%! [~, t2, y2] = Halyx ([1 2]);
%! st2 = HalyxGetStats ();
%! assert ({t2, y2, st2.nst, st2.nfe}, {t1, y1, st1.nst, st1.nfe});
%! assert (max ([st2.qlast, st2.qcur]) <= 3);
%! HalyxReInit (0, 2, HalyxSetOptions (opts, "RelTol", 1e-4, "AbsTol", 1e-6,
%!                                     "LinearSolver", "Band", "UpperBwidth", 0, "LowerBwidth", 0));
%! [~, t3, y3] = Halyx ([1 2]);
%! st3 = HalyxGetStats ();
%! assert (st3.nst < st1.nst);
%! assert (st3.LSInfo.name, "Band");
%! assert (y3, 2 * exp (-t3), 1e-3);
%! HalyxFree ();

%!test
%! ## A row y0 is taken as a column by HalyxInit.
%! HalyxInit (decay, "Adams", "Functional", 0, [1 2 3], tight);
%! [~, t, y] = Halyx (1);
%! assert (y, [1; 2; 3] * exp (-1), 1e-8);
%! HalyxFree ();

%!error <Illegal attempt to call before HalyxInit> Halyx (1)
%!error <Illegal attempt to call before HalyxInit> HalyxGetStats ()
%!error <unknown key 'Weights'> HalyxGet ("Weights")
%!error <unknown option> HalyxSet ("RelTol", 1)
%!error <ODEFUN must be a function handle or the name of a function> HalyxInit (3, "BDF", "Newton", 0, 1)
%!error <'no_such_function_xyz' is not a function> HalyxInit ("no_such_function_xyz", "BDF", "Newton", 0, 1)
%!error <Y0 must be a real vector> HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1 2; 3 4])

## Steps collected in the module (the mode hxode uses): as many as asked,
## each one's end and state as one-step mode gives them, inner points at
## the given fractions; bad inputs are refused and leave the problem
## usable.
%!test
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, HalyxSetOptions ("StopTime", 1));
%! [s, tn, yn, tk, yk, nst] = hxg (23, 1, 3, [0.5], 0, 0, 0);
%! assert ([s, nst, numel(tk)], [0, 3, 6]);
%! assert ([tk(end), yk(end)], [tn, yn]);
%! assert (tk(1:2:end), 0.5 * ([0, tk(2:2:end-2)] + tk(2:2:end)), eps);
%! assert (yk, exp (-tk), 1e-2);
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, HalyxSetOptions ("StopTime", 1));
%! ref = zeros (1, 3);
%! for k = 1:3
%!   [~, ref(k)] = Halyx (1, "OneStep");
%! endfor
%! assert (ref, tk(2:2:end));
%! for bad = {{1, 0, [], 0, 0, 0}, {1, 2, [0.5 1], 0, 0, 0}, {NaN, 2, [], 0, 0, 0}, {1, 2, "x", 0, 0, 0}}
%!   try
%!     hxg (23, bad{1}{:});
%!     error ("no error");
%!   catch err
%!     assert (strncmp (err.message, "hxg: Error using ==> Halyx", 26), true);
%!   end_try_catch
%! endfor
%! [s, t] = Halyx (1);
%! HalyxFree ();
%! assert (s >= 0 && t == 1);
