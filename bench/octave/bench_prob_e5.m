## -*- texinfo -*-
## @deftypefn {} {@var{p} =} bench_prob_e5 ()
## Return E5, the chemical pyrolysis problem (4 species, stiff, to 1e13).
##
## Problem E5 of W. H. Enright, T. E. Hull, B. Lindberg, Comparing
## numerical methods for stiff systems of ODEs, BIT 15 (1975) 10-48, as
## given in E. Hairer, G. Wanner, Solving Ordinary Differential Equations
## II, 2nd ed., Springer 1996, Section IV.10, with A = 7.89e-10,
## B = 1.1e7, C = 1.13e3, M = 1e6:
## @example
## y1' = -A y1 - B y1 y3
## y2' =  A y1 - M C y2 y3
## y3' =  A y1 - B y1 y3 - M C y2 y3 + C y4
## y4' =  B y1 y3 - C y4
## @end example
## y(0) = (1.76e-3, 0, 0, 0), integrated to t = 1e13; y2 = y3 + y4 holds
## at all times.  y1 decays like exp (-A t) and underflows before the end;
## y2, y3 end near 9e-23 and y4 near 1e-25, so the absolute tolerances
## must be far below those sizes.
##
## The end values are not determined in double precision beyond about
## 1e-20: rounding in the rates B y1 y3 and C y4 (near 1e-7, cancelling)
## moves y2 - y3 - y4 away from zero by about 1e-20 while y2, y3 are near
## 1e-10, and the late decay y2' = -M C y2 y3 keeps that offset.  lsode
## and hxode at relative tolerances 1e-11 and 1e-12 (absolute 1.7e-21 times
## those, with the Jacobian) all end with every component below 7e-21 but
## disagree in how it is split between y2 and y3.  The reference is
## therefore the asymptotic solution once y1 and y4 have vanished,
## y2 = y3 = 1 / (M C t) = 8.85e-23, y1 = y4 = 0, and the absolute
## tolerance scale 1.7e-21 (tolerances 1.7e-24 at a relative 1e-3) is the
## size to which the end values are measured.
## @end deftypefn
function p = bench_prob_e5 ()
  p.name = "e5";
  p.title = "E5, t = 1e13";
  p.stiff = true;
  [p.f, p.f_yt] = bench_expr_handles (
    ["[-7.89e-10*y(1) - 1.1e7*y(1)*y(3); " ...
     "7.89e-10*y(1) - 1.13e9*y(2)*y(3); " ...
     "7.89e-10*y(1) - 1.1e7*y(1)*y(3) - 1.13e9*y(2)*y(3) + 1.13e3*y(4); " ...
     "1.1e7*y(1)*y(3) - 1.13e3*y(4)]"]);
  [p.jac, p.jac_yt, p.jac_tyf] = bench_expr_handles (
    ["[-7.89e-10 - 1.1e7*y(3), 0, -1.1e7*y(1), 0; " ...
     "7.89e-10, -1.13e9*y(3), -1.13e9*y(2), 0; " ...
     "7.89e-10 - 1.1e7*y(3), -1.13e9*y(3), -1.1e7*y(1) - 1.13e9*y(2), 1.13e3; " ...
     "1.1e7*y(3), 0, 1.1e7*y(1), -1.13e3]"]);
  p.t0 = 0;
  p.tf = 1e13;
  p.y0 = [1.76e-3; 0; 0; 0];
  p.atol_scale = [1.7e-21; 1.7e-21; 1.7e-21; 1.7e-21];
  p.ref = [0; 1/1.13e22; 1/1.13e22; 0];
  p.ref_source = "asymptotic y2 = y3 = 1/(M C t); lsode and HALYXS agree to 7e-21";
endfunction
