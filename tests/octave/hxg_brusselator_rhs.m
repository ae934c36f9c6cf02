## -*- texinfo -*-
## @deftypefn {} {@var{yd} =} hxg_brusselator_rhs (@var{t}, @var{y}, @var{p})
## The right-hand side of the Brusselator of @code{hxg_brusselator}:
## u' = a - (b + 1) u + u^2 v + lap u, v' = b u - u^2 v + lap v.
## @end deftypefn
function yd = hxg_brusselator_rhs (t, y, p)
  u = y(1:2:end);
  v = y(2:2:end);
  yd = zeros (size (y));
  yd(1:2:end) = p.a - (p.b + 1) * u + u.^2 .* v + p.lap * u;
  yd(2:2:end) = p.b * u - u.^2 .* v + p.lap * v;
endfunction
