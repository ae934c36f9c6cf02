## The option "NonNegative" as users call it: Robertson's kinetics at
## loose tolerances to t = 4e10, decays that overshoot below zero without
## it, and runs without it unchanged.

%!function [y, st, s] = robertson (varargin)
%!  ## Robertson's kinetics with BDF, Newton and the dense solver at
%!  ## rtol 1e-4, atol [1e-6; 1e-10; 1e-6], at t = 0.4 * 10.^(0:10).
%!  f = @(t, y) [-0.04*y(1) + 1e4*y(2)*y(3); 0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; 3e7*y(2)^2];
%!  opts = HalyxSetOptions ("RelTol", 1e-4, "AbsTol", [1e-6; 1e-10; 1e-6],
%!                          "MaxNumSteps", 10000, varargin{:});
%!  HalyxInit (f, "BDF", "Newton", 0, [1; 0; 0], opts);
%!  [s, ~, y] = Halyx (0.4 * 10 .^ (0:10));
%!  st = HalyxGetStats ();
%!  HalyxFree ();
%!endfunction

%!function [y, st, s] = decay (f, T, lmm, nls, nonneg)
%!  ## Every internal step of y' = f(t, y), y(0) = 1, up to t = T.
%!  opts = HalyxSetOptions ("RelTol", 1e-3, "AbsTol", 1e-6, "StopTime", T,
%!                          "MaxNumSteps", 10000, "NonNegative", nonneg);
%!  HalyxInit (f, lmm, nls, 0, 1, opts);
%!  y = [];
%!  t = 0;
%!  while (t < T)
%!    [s, t, y(end+1)] = Halyx (T, "OneStep");
%!    if (s < 0)
%!      break;
%!    endif
%!  endwhile
%!  st = HalyxGetStats ();
%!  HalyxFree ();
%!endfunction

%!test
%! ## Without the option the run reports success and ends with y1 near
%! ## -1e6. With it every value is non-negative and within ten times the
%! ## local tolerance rtol |y| + atol of lsode's solution at rtol 1e-12 (the
%! ## run's error on its early part, where nothing goes negative, is of the
%! ## same size), and at t = 40 within the tolerance of the published values.
%! [y, st, s] = robertson ("NonNegative", 1:3);
%! f = @(y, t) [-0.04*y(1) + 1e4*y(2)*y(3); 0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; 3e7*y(2)^2];
%! lsode_options ("relative tolerance", 1e-12);
%! lsode_options ("absolute tolerance", 1e-22);
%! ref = lsode (f, [1; 0; 0], [0, 0.4 * 10 .^ (0:10)])(2:end, :)';
%! lsode_options ("relative tolerance", sqrt (eps));
%! lsode_options ("absolute tolerance", sqrt (eps));
%! tol = 1e-4 * abs (ref) + [1e-6; 1e-10; 1e-6];
%! assert (s, 0);
%! assert (all (y(:) >= 0));
%! assert (all (abs (y(:) - ref(:)) <= 10 * tol(:)), true);
%! assert (abs (y(:, 3) - [0.7158270687193; 0.9185534764529e-5; 0.2841637457210]) <= tol(:, 3));
%! assert (st.nnegf > 0);

%!test
%! ## y' = -|y| and y' = -y/(y + 1e-4) decay to 0; a step past zero runs off
%! ## to -infinity. Without the option they do, with it every step stays
%! ## at or above zero and the end is within the tolerance of 0.
%! problems = {@(t, y) -abs (y), 40; @(t, y) -y ./ (y + 1e-4), 3};
%! methods = {"BDF", "Newton"; "Adams", "Functional"; "Adams", "Newton"};
%! for p = 1:rows (problems)
%!   for m = 1:rows (methods)
%!     [y, st, s] = decay (problems{p, :}, methods{m, :}, []);
%!     assert (s, 1);
%!     assert (min (y) < -1e-3, true);
%!     assert (st.nnegf, 0);
%!     [y, st, s] = decay (problems{p, :}, methods{m, :}, 1);
%!     assert (s, 1);
%!     assert (all (y >= 0), true);
%!     assert (y(end) <= 1e-6, true);
%!   endfor
%! endfor

%!test
%! ## An empty "NonNegative" is no constraint: the run and its counters are
%! ## those without the option, bit for bit; a re-initialization without the
%! ## option switches the constraints of the set-up before off.
%! [y0, st0] = robertson ();
%! [y1, st1] = robertson ("NonNegative", []);
%! assert (y1, y0);
%! assert (st1, st0);
%! assert (st0.nnegf, 0);
%! f = @(t, y) [-0.04*y(1) + 1e4*y(2)*y(3); 0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; 3e7*y(2)^2];
%! opts = HalyxSetOptions ("RelTol", 1e-4, "AbsTol", [1e-6; 1e-10; 1e-6], "MaxNumSteps", 10000);
%! HalyxInit (f, "BDF", "Newton", 0, [1; 0; 0], HalyxSetOptions (opts, "NonNegative", [3 1 2 2]));
%! [~, ~, y] = Halyx (0.4 * 10 .^ (0:10));
%! assert (all (y(:) >= 0));
%! HalyxReInit (0, [1; 0; 0], opts);
%! [~, ~, y2] = Halyx (0.4 * 10 .^ (0:10));
%! st2 = HalyxGetStats ();
%! HalyxFree ();
%! assert (y2, y0);
%! assert (st2, st0);

%!error <In HALYXS: NonNegative -> "NonNegative"> HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, odeset ("NonNegative", 1))
