## -*- texinfo -*-
## @deftypefn {} {@var{p} =} bench_prob_bruss (@var{N})
## Return the one-dimensional Brusselator with diffusion, discretized on
## @var{N} interior grid points (2@var{N} unknowns, default @var{N} = 250).
##
## Reaction-diffusion system of Lefever and Nicolis, method of lines as in
## E. Hairer, G. Wanner, Solving Ordinary Differential Equations II,
## 2nd ed., Springer 1996, Section IV.1:
## @example
## u_i' = 1 + u_i^2 v_i - 4 u_i + c (u_@{i-1@} - 2 u_i + u_@{i+1@})
## v_i' = 3 u_i - u_i^2 v_i     + c (v_@{i-1@} - 2 v_i + v_@{i+1@})
## @end example
## with c = alpha (N+1)^2, alpha = 1/50, x_i = i/(N+1), boundary values
## u = 1, v = 3, initial values u_i = 1 + sin (2 pi x_i), v_i = 3, on
## [0, 10].  The unknowns are interleaved (u_1, v_1, u_2, v_2, ...) so
## that the Jacobian is banded with half-bandwidths 2.
##
## No reference value is published for this discretization; the one used
## for N = 250 (file @file{bench_ref_bruss.txt}) was computed by
## @code{bench_make_ref_bruss}, which integrates with two different
## methods at tight tolerances and records how well they agree.
##
## The right-hand side and the Jacobian take (t, y) and derive N from the
## length of y, so the handles call them directly; lsode's (y, t) order
## costs one extra anonymous call, a few microseconds against the tens of
## microseconds of one evaluation at this size.
## @end deftypefn
function p = bench_prob_bruss (N)
  if (nargin < 1)
    N = 250;
  endif
  x = (1:N)' / (N + 1);
  y0 = zeros (2 * N, 1);
  y0(1:2:end) = 1 + sin (2 * pi * x);
  y0(2:2:end) = 3;

  p.name = "bruss";
  p.title = sprintf ("Brusselator 1-D, %d unknowns", 2 * N);
  p.stiff = true;
  p.f = @rhs;
  p.f_yt = @(y, t) rhs (t, y);
  p.jac = @jac_full;
  p.jac_yt = @(y, t) jac_full (t, y);
  p.jac_tyf = @jac_full;
  p.jac_band = @jac_band;      # (mu+ml+1)-by-n band layout, for band solvers
  p.mu = 2;
  p.ml = 2;
  p.t0 = 0;
  p.tf = 10;
  p.y0 = y0;
  p.atol_scale = 1e-6 * ones (2 * N, 1);
  p.ref = [];
  p.ref_source = "";
  reffile = fullfile (fileparts (mfilename ("fullpath")), "bench_ref_bruss.txt");
  if (N == 250 && exist (reffile, "file"))
    p.ref = load (reffile);
    p.ref_source = "computed: lsode BDF and ode45 at tight tolerances (bench_make_ref_bruss.m)";
  endif
endfunction

## Diffusion coefficient alpha (N+1)^2 for the grid behind y.
function c = diffusion (y)
  c = (numel (y) / 2 + 1)^2 / 50;
endfunction

function yd = rhs (t, y)
  c = diffusion (y);
  u = y(1:2:end);
  v = y(2:2:end);
  uu = [1; u; 1];
  vv = [3; v; 3];
  u2v = u .* u .* v;
  yd = zeros (size (y));
  yd(1:2:end) = 1 + u2v - 4 * u + c * (uu(1:end-2) - 2 * u + uu(3:end));
  yd(2:2:end) = 3 * u - u2v + c * (vv(1:end-2) - 2 * v + vv(3:end));
endfunction

## Column j of the result holds J(j-2:j+2, j); entries outside the matrix
## are never read.
function B = jac_band (t, y, fy)
  c = diffusion (y);
  n = numel (y);
  u = y(1:2:end)';
  v = y(2:2:end)';
  B = zeros (5, n);
  B(1, :) = c;                         # J(j-2, j): diffusion, same species
  B(2, 2:2:end) = u .^ 2;              # J(u_i, v_i)
  B(3, 1:2:end) = 2 * u .* v - 4 - 2 * c;
  B(3, 2:2:end) = -u .^ 2 - 2 * c;
  B(4, 1:2:end) = 3 - 2 * u .* v;      # J(v_i, u_i)
  B(5, :) = c;                         # J(j+2, j)
endfunction

function J = jac_full (t, y, fy)
  n = numel (y);
  J = full (spdiags (jac_band (t, y)', [2 1 0 -1 -2], n, n));
endfunction
