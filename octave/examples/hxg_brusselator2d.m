## -*- texinfo -*-
## @deftypefn  {} {@var{p} =} hxg_brusselator2d ()
## @deftypefnx {} {@var{p} =} hxg_brusselator2d (@var{mx}, @var{d})
## The 2-D Brusselator reaction-diffusion system by the method of lines,
## the problem of @file{hxg_mol_krylov.m}:
## @example
## u_t = a - (b + 1) u + u^2 v + d lap u,  v_t = b u - u^2 v + d lap v
## @end example
## on the unit square with zero-flux boundaries, a = 1, b = 3, on an
## @var{mx}-by-@var{mx} grid with the two species of a grid point next to
## each other (N = 2 @var{mx}^2 unknowns, half-bandwidth 2 @var{mx});
## by default @var{mx} = 30 and @var{d} = 0.02.
##
## @var{p} is the user data of its functions: the rates a and b, the
## diffusion operator lap (@var{d} / dx^2 times the Laplacian), its
## diagonal lapdiag, its local part laplocal (along x, and only the
## diagonal of the coupling along y), the initial value y0, and the
## functions, each called with @var{p} last: rhs (t, y) the right-hand
## side; local (t, y) the reactions with the local diffusion, whose
## Jacobian has half-bandwidths 2 (a "GlocalFn" for "BBDPre"); pset and
## psol a block-diagonal preconditioner (the 2-by-2 reaction Jacobian of
## each point plus the diagonal of the diffusion), kept in the field P.
##
## Example:
## @example
## p = hxg_brusselator2d (20, 0.02);
## opts = HalyxSetOptions ("UserData", p, "LinearSolver", "GMRES",
##                         "PrecType", "Left", "PrecSetupFn", p.pset,
##                         "PrecSolveFn", p.psol);
## HalyxInit (p.rhs, "BDF", "Newton", 0, p.y0, opts);
## [status, t, y] = Halyx (1);
## HalyxFree ();
## @end example
## @end deftypefn
function p = hxg_brusselator2d (mx = 30, d = 0.02)
  p.mx = mx;
  p.a = 1;
  p.b = 3;
  e = ones (mx, 1);
  L1 = spdiags ([e, -2 * e, e], -1:1, mx, mx);
  L1(1, 1) = -1;
  L1(end, end) = -1;
  coef = d * (mx - 1)^2;
  Lx = kron (speye (mx), L1);
  Ly = kron (L1, speye (mx));
  p.lap = coef * (Lx + Ly);
  p.laplocal = coef * (Lx + spdiags (diag (Ly), 0, mx^2, mx^2));
  p.lapdiag = full (diag (p.lap));
  [x, yy] = ndgrid (linspace (0, 1, mx));
  u = p.a + 0.5 * sin (pi * x) .* cos (pi * yy);
  v = p.b / p.a + 0.3 * x .* yy;
  p.y0 = reshape ([u(:)'; v(:)'], [], 1);
  p.P = [];
  p.rhs = @rhs;
  p.local = @local;
  p.pset = @pset;
  p.psol = @psol;
endfunction

function yd = reactions_plus (y, p, lap)
  u = y(1:2:end);
  v = y(2:2:end);
  yd = zeros (size (y));
  yd(1:2:end) = p.a - (p.b + 1) * u + u.^2 .* v + lap * u;
  yd(2:2:end) = p.b * u - u.^2 .* v + lap * v;
endfunction

function yd = rhs (t, y, p)
  yd = reactions_plus (y, p, p.lap);
endfunction

function g = local (t, y, p)
  g = reactions_plus (y, p, p.laplocal);
endfunction

function [jcur, flag, p] = pset (t, y, fy, jok, gamma, p)
  ## P = I - gamma (reaction Jacobian + diagonal of the diffusion), kept
  ## as the four entries of each 2-by-2 block.
  u = y(1:2:end);
  v = y(2:2:end);
  p.P = [1 - gamma * (-(p.b + 1) + 2 * u .* v + p.lapdiag), -gamma * u.^2, ...
         -gamma * (p.b - 2 * u .* v), 1 - gamma * (-u.^2 + p.lapdiag)];
  jcur = true;
  flag = 0;
endfunction

function z = psol (t, y, fy, r, p)
  P = p.P;
  det = P(:, 1) .* P(:, 4) - P(:, 2) .* P(:, 3);
  z = zeros (size (r));
  z(1:2:end) = (P(:, 4) .* r(1:2:end) - P(:, 2) .* r(2:2:end)) ./ det;
  z(2:2:end) = (P(:, 1) .* r(2:2:end) - P(:, 3) .* r(1:2:end)) ./ det;
endfunction
