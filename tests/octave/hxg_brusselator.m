## -*- texinfo -*-
## @deftypefn {} {@var{p} =} hxg_brusselator (@var{mx}, @var{d})
## The 2-D Brusselator test problem of the Krylov suites: two species on
## an @var{mx}-by-@var{mx} grid of the unit square with zero-flux
## boundaries, those of a grid point next to each other (half-bandwidth
## 2 @var{mx}), diffusion coefficient @var{d}.  @var{p} holds the rates a
## and b, the discrete diffusion operator lap (d / dx^2 times the
## Laplacian), its diagonal lapdiag, the initial value y0 and an empty
## preconditioner P; it is the user data of @code{hxg_brusselator_rhs}.
## @end deftypefn
function p = hxg_brusselator (mx, d)
  p.mx = mx;
  p.a = 1;
  p.b = 3;
  e = ones (mx, 1);
  L1 = spdiags ([e, -2 * e, e], -1:1, mx, mx);
  L1(1, 1) = -1;
  L1(end, end) = -1;
  p.lap = d * (mx - 1)^2 * (kron (speye (mx), L1) + kron (L1, speye (mx)));
  p.lapdiag = full (diag (p.lap));
  [x, yy] = ndgrid (linspace (0, 1, mx));
  u = p.a + 0.5 * sin (pi * x) .* cos (pi * yy);
  v = p.b / p.a + 0.3 * x .* yy;
  p.y0 = reshape ([u(:)'; v(:)'], [], 1);
  p.P = [];
endfunction
