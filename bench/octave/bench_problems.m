## -*- texinfo -*-
## @deftypefn {} {@var{p} =} bench_problems ()
## Return the benchmark problems as a cell array of structures.
##
## Every problem has: @code{name}, @code{title}, @code{stiff}; the
## right-hand side as @code{f} (t, y) and @code{f_yt} (y, t); the Jacobian
## as @code{jac} (t, y), @code{jac_yt} (y, t) and @code{jac_tyf}
## (t, y, fy), empty when the problem is solved without one; optionally a
## band Jacobian @code{jac_band} with half-bandwidths @code{mu}, @code{ml};
## @code{t0}, @code{tf}, @code{y0}; the reference solution @code{ref} at
## @code{tf} with its source @code{ref_source}; and @code{atol_scale}: the
## absolute tolerance is the relative tolerance times this vector, and the
## error is measured as max |y - ref| ./ (|ref| + atol_scale), the relative
## error of every component above the level the tolerances ask for.
## @end deftypefn
function p = bench_problems ()
  p = {bench_prob_rober(), bench_prob_hires(), bench_prob_vdpol(), ...
       bench_prob_bruss(), bench_prob_arenstorf()};
endfunction

%!test
%! ## Every Jacobian matches central differences of its right-hand side,
%! ## in every argument order, and the band layout matches the full one.
%! for p = bench_problems ()
%!   p = p{1};
%!   y = p.y0 + 0.1 * (1 + abs (p.y0)) .* cos (1:numel (p.y0))';
%!   n = numel (y);
%!   assert (p.f_yt (y, 0), p.f (0, y));
%!   assert (size (p.f (0, y)), [n, 1]);
%!   assert (numel (p.ref), n);
%!   if (isempty (p.jac))
%!     continue;
%!   endif
%!   J = p.jac (0, y);
%!   Jd = zeros (n);
%!   for j = 1:n
%!     h = 1e-6 * max (1, abs (y(j)));
%!     e = zeros (n, 1);
%!     e(j) = h;
%!     Jd(:, j) = (p.f (0, y + e) - p.f (0, y - e)) / (2 * h);
%!   endfor
%!   assert (J, Jd, 1e-6 * max (abs (J(:))));
%!   assert (p.jac_yt (y, 0), J);
%!   assert (p.jac_tyf (0, y, p.f (0, y)), J);
%!   if (isfield (p, "jac_band"))
%!     B = p.jac_band (0, y);
%!     for j = 1:n
%!       i = max (1, j - p.mu):min (n, j + p.ml);
%!       assert (B(p.mu + 1 + i - j, j), J(i, j));
%!     endfor
%!   endif
%! endfor
