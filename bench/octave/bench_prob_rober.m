## -*- texinfo -*-
## @deftypefn {} {@var{p} =} bench_prob_rober ()
## Return the Robertson chemical kinetics problem (3 species, stiff).
##
## H. H. Robertson, The solution of a set of reaction rate equations, in
## J. Walsh (ed.), Numerical Analysis, an Introduction, Academic Press,
## 1966, pp. 178-182:
## @example
## y1' = -0.04 y1 + 1e4 y2 y3
## y2' =  0.04 y1 - 1e4 y2 y3 - 3e7 y2^2
## y3' =  3e7 y2^2
## @end example
## y(0) = (1, 0, 0), integrated to t = 1e11.  Reference solution at
## t = 1e11 from F. Mazzia, C. Magherini, Test Set for Initial Value
## Problem Solvers, release 2.4, University of Bari, 2008, problem ROBER.
## The tolerances are scaled so that the error of every component is
## measured relative to its value (y2 ends near 8e-14).
## @end deftypefn
function p = bench_prob_rober ()
  p.name = "rober";
  p.title = "Robertson, t = 1e11";
  p.stiff = true;
  [p.f, p.f_yt] = bench_expr_handles (
    ["[-0.04*y(1) + 1e4*y(2)*y(3); " ...
     "0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; " ...
     "3e7*y(2)^2]"]);
  [p.jac, p.jac_yt, p.jac_tyf] = bench_expr_handles (
    ["[-0.04, 1e4*y(3), 1e4*y(2); " ...
     "0.04, -1e4*y(3) - 6e7*y(2), -1e4*y(2); " ...
     "0, 6e7*y(2), 0]"]);
  p.t0 = 0;
  p.tf = 1e11;
  p.y0 = [1; 0; 0];
  p.atol_scale = [1e-10; 1e-16; 1e-10];
  p.ref = [0.2083340149701255e-07; 0.8333360770334713e-13; 0.9999999791665050];
  p.ref_source = "Mazzia & Magherini, IVP test set 2.4 (ROBER)";
endfunction
