## The option "StabilityLimDet" as users set it: on a lightly damped
## oscillator, whose eigenvalues lie close to the imaginary axis, BDF with
## detection takes far fewer steps and stays as accurate; on a stiff decay
## it changes nothing; Adams refuses it.

%!shared w, zeta, f, exact
%! ## x'' + 2 zeta w x' + w^2 x = w^2 sin t, started on its forced
%! ## solution Im(H e^(it)), which is then the exact solution.
%! w = 200;
%! zeta = 0.05;
%! H = w^2 / (w^2 - 1 + 2i * zeta * w);
%! f = @(t, y) [y(2); w^2 * (sin(t) - y(1)) - 2 * zeta * w * y(2)];
%! exact = @(t) [real(H) * sin(t) + imag(H) * cos(t); real(H) * cos(t) - imag(H) * sin(t)];

%!function opts = oscillator_options (sld)
%!  opts = HalyxSetOptions ("RelTol", 1e-5, "AbsTol", 1e-5, "LinearSolver", "Dense",
%!                          "MaxNumSteps", 100000, "StabilityLimDet", sld);
%!endfunction

%!function [nst, err] = solve_oscillator (exact)
%!  tout = 1:100;
%!  [s, t, y] = Halyx (tout);
%!  assert (s, 0);
%!  err = max (max (abs (y - exact (t))));
%!  nst = HalyxGetStats ().nst;
%!endfunction

%!test
%! ## Set at the set-up and at a re-initialization.
%! HalyxInit (f, "BDF", "Newton", 0, exact (0), oscillator_options (false));
%! [nst_off, err_off] = solve_oscillator (exact);
%! HalyxReInit (0, exact (0), oscillator_options (true));
%! [nst_on, err_on] = solve_oscillator (exact);
%! HalyxFree ();
%! assert (2 * nst_on < nst_off);
%! assert (err_on < min (100 * 1e-5, 2 * err_off));
%! HalyxInit (f, "BDF", "Newton", 0, exact (0), oscillator_options (true));
%! assert (solve_oscillator (exact), nst_on);
%! HalyxFree ();

%!test
%! ## A stiff decay has no eigenvalues near the axis: identical steps.
%! pr = @(t, y) -1e4 * (y - cos (t)) - sin (t);
%! res = cell (1, 2);
%! for sld = [false, true]
%!   HalyxInit (pr, "BDF", "Newton", 0, 1, HalyxSetOptions ("RelTol", 1e-7, "AbsTol", 1e-7, ...
%!              "LinearSolver", "Dense", "StabilityLimDet", sld));
%!   [s, t, y] = Halyx (linspace (0.5, 50, 100));
%!   assert (s, 0);
%!   assert (y, cos (t), 1e-5);
%!   res{sld + 1} = {y, HalyxGetStats()};
%!   HalyxFree ();
%! endfor
%! assert (res{2}{1}, res{1}{1});
%! assert (res{2}{2}, res{1}{2});

%!error <HalyxSetStabLimDet\nAttempt to use stability limit detection with the HX_ADAMS method illegal.> ...
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1, HalyxSetOptions ("StabilityLimDet", true));
