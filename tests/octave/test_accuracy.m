## Solutions agree with independent references: analytic solutions and
## Octave's lsode at tight tolerance, for every method, iteration and
## linear solver of the module, with and without user Jacobians.

%!function J = robertson_jac (t, y, fy)
%!  J = [-0.04,  1e4*y(3),            1e4*y(2);
%!        0.04, -1e4*y(3) - 6e7*y(2), -1e4*y(2);
%!        0,     6e7*y(2),             0];
%!endfunction

%!function ydot = robertson (t, y)
%!  ydot = [-0.04*y(1) + 1e4*y(2)*y(3);
%!           0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2;
%!           3e7*y(2)^2];
%!endfunction

%!function y = lsode_reference (f, y0, t)
%!  old_rtol = lsode_options ("relative tolerance");
%!  old_atol = lsode_options ("absolute tolerance");
%!  lsode_options ("relative tolerance", 1e-12);
%!  lsode_options ("absolute tolerance", 1e-16);
%!  y = lsode (@(x, tt) f (tt, x), y0, [0, t])(2:end, :).';
%!  lsode_options ("relative tolerance", old_rtol);
%!  lsode_options ("absolute tolerance", old_atol);
%!endfunction

%!function [y, st] = halyx_solve (f, lmm, nls, y0, t, opts)
%!  HalyxInit (f, lmm, nls, 0, y0, opts);
%!  [status, tt, y] = Halyx (t);
%!  st = HalyxGetStats ();
%!  HalyxFree ();
%!  assert (status, 0);
%!  assert (tt, t);
%!endfunction

%!test
%! ## Harmonic oscillator against cos/sin, and van der Pol (mu = 1, not
%! ## stiff) against lsode, with each method and iteration.
%! osc = @(t, y) [y(2); -y(1)];
%! vdp = @(t, y) [y(2); (1 - y(1)^2) * y(2) - y(1)];
%! t = linspace (0.5, 10, 20);
%! exact = [cos(t); -sin(t)];
%! vdp_ref = lsode_reference (vdp, [2; 0], t);
%! opts = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12, "MaxNumSteps", 1e5);
%! methods = {"Adams", "Functional"; "Adams", "Newton"; "BDF", "Functional"; "BDF", "Newton"};
%! for k = 1:rows (methods)
%!   [lmm, nls] = methods{k, :};
%!   y = halyx_solve (osc, lmm, nls, [1; 0], t, opts);
%!   assert (y, exact, 1e-7);
%!   y = halyx_solve (vdp, lmm, nls, [2; 0], t, opts);
%!   assert (y, vdp_ref, 1e-7);
%! endfor

%!test
%! ## Robertson with BDF, Newton and the dense solver, with difference
%! ## quotients and with the user Jacobian, against lsode.
%! t = 0.4 * 10 .^ (0:5);
%! ref = lsode_reference (@robertson, [1; 0; 0], t);
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", [1e-14; 1e-20; 1e-14]);
%! [y, st] = halyx_solve (@robertson, "BDF", "Newton", [1; 0; 0], t, opts);
%! assert (y ./ ref, ones (size (ref)), 1e-6);
%! assert (st.LSInfo.name, "Dense");
%! assert (st.LSInfo.nfeD, 3 * st.LSInfo.njeD);   # one f call per column
%! opts = HalyxSetOptions (opts, "JacobianFn", @robertson_jac);
%! [y, st] = halyx_solve (@robertson, "BDF", "Newton", [1; 0; 0], t, opts);
%! assert (y ./ ref, ones (size (ref)), 1e-6);
%! assert (st.LSInfo.nfeD, 0);
%! assert (st.LSInfo.njeD > 0);

%!test
%! ## The user Jacobian is really the one used: with a zero matrix in its
%! ## place the corrector cannot follow the stiff problem, which then needs
%! ## more than the allowed steps.
%! opts = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", [1e-10; 1e-14; 1e-10],
%!                         "ErrorMessages", false);
%! for k = 1:2
%!   jac = {@robertson_jac, @(t, y, fy) zeros (3)}{k};
%!   HalyxInit (@robertson, "BDF", "Newton", 0, [1; 0; 0], HalyxSetOptions (opts, "JacobianFn", jac));
%!   status(k) = Halyx (100);
%!   HalyxFree ();
%! endfor
%! assert (status, [0, -1]);

%!test
%! ## Heat equation by the method of lines with the band solver, with and
%! ## without the user band Jacobian, against the exact solution of the
%! ## semi-discrete system and against lsode.
%! N = 20;
%! dx = 1 / (N + 1);
%! x = (1:N)' * dx;
%! lambda = 4 * sin (pi * dx / 2)^2 / dx^2;
%! heat = @(t, u) ([u(2:end); 0] - 2*u + [0; u(1:end-1)]) / dx^2;
%! bjac = @(t, u, fu) repmat ([1; -2; 1] / dx^2, 1, N);
%! t = [0.01 0.05 0.1 0.3];
%! exact = sin (pi * x) * exp (-lambda * t);
%! ref = lsode_reference (heat, sin (pi * x), t);
%! assert (ref, exact, 1e-9);
%! for jac = {[], bjac}
%!   opts = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12, "LinearSolver", "Band",
%!                           "UpperBwidth", 1, "LowerBwidth", 1, "JacobianFn", jac{1});
%!   [u, st] = halyx_solve (heat, "BDF", "Newton", sin (pi * x), t, opts);
%!   assert (u, exact, 1e-8);
%!   assert (st.LSInfo.name, "Band");
%!   if (isempty (jac{1}))
%!     assert (st.LSInfo.nfeB, 3 * st.LSInfo.njeB);   # mu + ml + 1 calls per Jacobian
%!   else
%!     assert (st.LSInfo.nfeB, 0);
%!   endif
%! endfor

%!function band = band_of (A, mu, ml)
%!  ## The documented layout: band(mu+1+i-j, j) = A(i, j).
%!  N = rows (A);
%!  band = zeros (mu + ml + 1, N);
%!  for j = 1:N
%!    for i = max (1, j-mu):min (N, j+ml)
%!      band(mu + 1 + i - j, j) = A(i, j);
%!    endfor
%!  endfor
%!endfunction

%!test
%! ## A stiff linear problem with a non-symmetric band (mu = 1, ml = 2):
%! ## difference quotients are exact for it, so the user's dense and band
%! ## Jacobians must lead to the very same steps and iterations, and to the
%! ## lsode solution; a transposed Jacobian must not.
%! N = 8;
%! A = diag (-1000 * (1:N) / N) + diag (ones (N-1, 1), 1) + diag (50 * ones (N-1, 1), -1) ...
%!     + diag (25 * ones (N-2, 1), -2);
%! f = @(t, y) A * y;
%! t = [0.01 0.1 1];
%! ref = lsode_reference (f, (1:N)', t);
%! base = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-12);
%! dense = {"LinearSolver", "Dense"};
%! band = {"LinearSolver", "Band", "UpperBwidth", 1, "LowerBwidth", 2};
%! cases = {dense, []; dense, @(t, y, fy) A; band, []; band, @(t, y, fy) band_of (A, 1, 2)};
%! for k = 1:rows (cases)
%!   opts = HalyxSetOptions (base, cases{k, 1}{:}, "JacobianFn", cases{k, 2});
%!   [y, st(k)] = halyx_solve (f, "BDF", "Newton", (1:N)', t, opts);
%!   assert (y, ref, 1e-7);
%! endfor
%! counts = [[st.nst]; [st.nni]; [st.ncfn]];
%! assert (counts(:, 2), counts(:, 1));
%! assert (counts(:, 4), counts(:, 3));
%! opts = HalyxSetOptions (base, "JacobianFn", @(t, y, fy) A.');
%! [~, wrong] = halyx_solve (f, "BDF", "Newton", (1:N)', t, opts);
%! assert (wrong.nni + wrong.ncfn > st(2).nni + st(2).ncfn);
