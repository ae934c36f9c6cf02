## hxode on the stiff test problems against lsode, from loose to tight
## tolerances. Run against the plain module only: under the sanitizer
## build the interpreted step loop of these long solves takes too long, and
## the memory checks of the module are covered by test_hxode.

## hxode succeeds wherever lsode does on the stiff test problems, from
## loose to tight tolerances, and stays within the tolerance of the
## reference solution (errors relative to each component's scale). The
## Oregonator's relaxation oscillations amplify local errors into the
## timing of each spike, so that there lsode's own error is up to 3e4
## times its tolerance: hxode's may instead be at most 20 times lsode's.
## POLLU (20 species) needs no allowance.
## E5's end values are fixed by rounding only to about 1e-20, a few times
## its absolute tolerance scale, and at loose tolerances both solvers end
## with a y2 or y3 of 1e-15 where the solution is 9e-23: hxode's error may
## be 100 times lsode's (up to 47 seen, at 1e-5).  The case tests above all
## that hxode reaches t = 1e13 with absolute tolerances down to 1.7e-31.
%!shared problems
%! addpath (fullfile (fileparts (which ("hxode_stiff_table")), "..", "..", "bench", "octave"));
%! ## {problem, how many times lsode's error hxode may reach (0: none)}
%! problems = {"rober", 0; "hires", 0; "vdpol", 0; "orego", 20; "e5", 100; "pollu", 0};
%!test
%! for k = 1:rows (problems)
%!   [name, slack] = problems{k, :};
%!   p = feval (["bench_prob_" name]);
%!   for tol = 10 .^ -(3:10)
%!     old = {lsode_options("relative tolerance"), lsode_options("absolute tolerance")};
%!     lsode_options ("relative tolerance", tol);
%!     lsode_options ("absolute tolerance", tol * p.atol_scale);
%!     [yl, istate] = lsode (p.f_yt, p.y0, [p.t0; p.tf]);
%!     lsode_options ("relative tolerance", old{1});
%!     lsode_options ("absolute tolerance", old{2});
%!     if (istate != 2)
%!       continue;
%!     endif
%!     [t, y] = hxode (p.f, [p.t0 p.tf], p.y0, odeset ("RelTol", tol, "AbsTol", tol * p.atol_scale));
%!     scale = abs (p.ref) + p.atol_scale;
%!     err = max (abs (y(end, :).' - p.ref) ./ scale);
%!     err_lsode = max (abs (yl(end, :).' - p.ref) ./ scale);
%!     assert (t(end), p.tf);
%!     assert (err < max (100 * tol, slack * err_lsode), "%s at tol %g: error %g (lsode %g)",
%!             name, tol, err, err_lsode);
%!   endfor
%! endfor

## The problems of the table are consistent: a right-hand side of one
## column per component in both argument orders, a reference of that size,
## and an analytic Jacobian (where there is one) equal to central
## differences of the right-hand side at a point away from y0.
%!test
%! for name = problems(:, 1).'
%!   p = feval (["bench_prob_" name{1}]);
%!   n = numel (p.y0);
%!   y = p.y0 + 0.1 * (1 + abs (p.y0)) .* cos (1:n)';
%!   assert (size (p.f (0, y)), [n, 1]);
%!   assert (p.f_yt (y, 0), p.f (0, y));
%!   assert (size (p.ref), [n, 1]);
%!   assert (size (p.atol_scale), [n, 1]);
%!   if (isempty (p.jac))
%!     continue;
%!   endif
%!   Jd = zeros (n);
%!   for j = 1:n
%!     e = zeros (n, 1);
%!     e(j) = 1e-6 * max (1, abs (y(j)));
%!     Jd(:, j) = (p.f (0, y + e) - p.f (0, y - e)) / (2 * e(j));
%!   endfor
%!   assert (p.jac (0, y), Jd, 1e-6 * max (1, max (abs (Jd(:)))));
%! endfor
