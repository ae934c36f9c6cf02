## -*- texinfo -*-
## @deftypefn {} {@var{p} =} bench_prob_vdpol ()
## Return the Van der Pol oscillator in its stiff scaled form,
## eps = 1e-6 (2 components).
##
## B. van der Pol, On relaxation oscillations, Phil. Mag. 2 (1926)
## 978-992; scaled form as problem VDPOL in E. Hairer, G. Wanner, Solving
## Ordinary Differential Equations II, 2nd ed., Springer 1996,
## Section IV.10:
## @example
## y1' = y2,   eps y2' = (1 - y1^2) y2 - y1,   eps = 1e-6,
## @end example
## y(0) = (2, 0) on [0, 2].  Reference solution at t = 2 from F. Mazzia,
## C. Magherini, Test Set for Initial Value Problem Solvers, release 2.4,
## University of Bari, 2008, problem VDPOL.
## @end deftypefn
function p = bench_prob_vdpol ()
  p.name = "vdpol";
  p.title = "Van der Pol, eps = 1e-6";
  p.stiff = true;
  [p.f, p.f_yt] = bench_expr_handles (
    "[y(2); ((1 - y(1)^2)*y(2) - y(1))*1e6]");
  [p.jac, p.jac_yt, p.jac_tyf] = bench_expr_handles (
    "[0, 1; (-2*y(1)*y(2) - 1)*1e6, (1 - y(1)^2)*1e6]");
  p.t0 = 0;
  p.tf = 2;
  p.y0 = [2; 0];
  p.atol_scale = [1e-6; 1e-6];
  p.ref = [0.1706167732170483e+01; -0.8928097010247975e+00];
  p.ref_source = "Mazzia & Magherini, IVP test set 2.4 (VDPOL)";
endfunction
