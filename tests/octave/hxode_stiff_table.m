## hxode on the stiff test problems against lsode, from loose to tight
## tolerances. Run against the plain module only: under the sanitizer
## build the interpreted step loop of these long solves takes too long, and
## the memory checks of the module are covered by test_hxode.

## hxode succeeds wherever lsode does on the stiff test problems, from
## loose to tight tolerances, and stays within the tolerance of the
## reference solution (errors relative to each component's scale).
%!test
%! addpath (fullfile (fileparts (which ("hxode_stiff_table")), "..", "..", "bench", "octave"));
%! for name = {"rober", "hires", "vdpol"}
%!   p = feval (["bench_prob_" name{1}]);
%!   for tol = 10 .^ -(3:10)
%!     old = {lsode_options("relative tolerance"), lsode_options("absolute tolerance")};
%!     lsode_options ("relative tolerance", tol);
%!     lsode_options ("absolute tolerance", tol * p.atol_scale);
%!     [~, istate] = lsode (p.f_yt, p.y0, [p.t0; p.tf]);
%!     lsode_options ("relative tolerance", old{1});
%!     lsode_options ("absolute tolerance", old{2});
%!     if (istate != 2)
%!       continue;
%!     endif
%!     [t, y] = hxode (p.f, [p.t0 p.tf], p.y0, odeset ("RelTol", tol, "AbsTol", tol * p.atol_scale));
%!     err = max (abs (y(end, :).' - p.ref) ./ (abs (p.ref) + p.atol_scale));
%!     assert (t(end), p.tf);
%!     assert (err < 100 * tol, "%s at tol %g: error %g", name{1}, tol, err);
%!   endfor
%! endfor
