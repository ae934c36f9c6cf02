## -*- texinfo -*-
## @deftypefn {} {@var{p} =} bench_prob_arenstorf ()
## Return the Arenstorf orbit of the restricted three-body problem over
## one period (4 components, non-stiff).
##
## E. Hairer, S. P. Norsett, G. Wanner, Solving Ordinary Differential
## Equations I, 2nd ed., Springer 1993, Section II.0, eqs. (0.1), (0.2)
## (after R. F. Arenstorf, 1963):
## @example
## y1'' = y1 + 2 y2' - mu' (y1 + mu) / D1 - mu (y1 - mu') / D2
## y2'' = y2 - 2 y1' - mu' y2 / D1 - mu y2 / D2
## D1 = ((y1 + mu)^2 + y2^2)^(3/2),  D2 = ((y1 - mu')^2 + y2^2)^(3/2)
## @end example
## with mu = 0.012277471, mu' = 1 - mu, written as a first-order system
## in (y1, y2, y1', y2').  The orbit is periodic with the period
## T = 17.0652165601579625588917206249, so the reference solution at T is
## the initial state.
## @end deftypefn
function p = bench_prob_arenstorf ()
  mu = "0.012277471";
  mup = "0.987722529";
  d1 = sprintf ("((y(1) + %s)^2 + y(2)^2)^1.5", mu);
  d2 = sprintf ("((y(1) - %s)^2 + y(2)^2)^1.5", mup);
  p.name = "arenstorf";
  p.title = "Arenstorf orbit, one period";
  p.stiff = false;
  [p.f, p.f_yt] = bench_expr_handles (
    sprintf (["[y(3); y(4); " ...
              "y(1) + 2*y(4) - %s*(y(1) + %s)/%s - %s*(y(1) - %s)/%s; " ...
              "y(2) - 2*y(3) - %s*y(2)/%s - %s*y(2)/%s]"],
             mup, mu, d1, mu, mup, d2, mup, d1, mu, d2));
  p.jac = [];
  p.jac_yt = [];
  p.jac_tyf = [];
  p.t0 = 0;
  p.tf = 17.0652165601579625588917206249;
  p.y0 = [0.994; 0; 0; -2.00158510637908252240537862224];
  p.atol_scale = ones (4, 1);
  p.ref = p.y0;
  p.ref_source = "periodic orbit: y(T) = y(0) (Hairer, Norsett, Wanner I, II.0)";
endfunction
