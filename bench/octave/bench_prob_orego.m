## -*- texinfo -*-
## @deftypefn {} {@var{p} =} bench_prob_orego ()
## Return the Oregonator (3 species, stiff, with relaxation oscillations).
##
## The Belousov-Zhabotinskii reaction as modelled by R. J. Field and
## R. M. Noyes, Oscillations in chemical systems IV: limit cycle behavior
## in a model of a real chemical reaction, J. Chem. Phys. 60 (1974)
## 1877-1884; as problem OREGO in E. Hairer, G. Wanner, Solving Ordinary
## Differential Equations II, 2nd ed., Springer 1996, Section IV.10.
## Integrated on [0, 360] from y(0) = (1, 2, 3).  Reference solution at
## the end from the same book's table of reference values.
## @end deftypefn
function p = bench_prob_orego ()
  p.name = "orego";
  p.title = "Oregonator, t = 360";
  p.stiff = true;
  [p.f, p.f_yt] = bench_expr_handles (
    ["[77.27*(y(2) + y(1)*(1 - 8.375e-6*y(1) - y(2))); " ...
     "(y(3) - (1 + y(1))*y(2))/77.27; " ...
     "0.161*(y(1) - y(3))]"]);
  [p.jac, p.jac_yt, p.jac_tyf] = bench_expr_handles (
    ["[77.27*(1 - 2*8.375e-6*y(1) - y(2)), 77.27*(1 - y(1)), 0; " ...
     "-y(2)/77.27, -(1 + y(1))/77.27, 1/77.27; " ...
     "0.161, 0, -0.161]"]);
  p.t0 = 0;
  p.tf = 360;
  p.y0 = [1; 2; 3];
  p.atol_scale = [1e-6; 1e-6; 1e-6];
  p.ref = [0.1000814870318523e1; 0.1228178521549917e4; 0.1320554942846706e3];
  p.ref_source = "Hairer & Wanner, Solving ODEs II, Section IV.10 (OREGO)";
endfunction
