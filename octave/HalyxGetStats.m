## -*- texinfo -*-
## @deftypefn {} {[@var{stats}, @var{status}] =} HalyxGetStats ()
## Return the statistics of the current HALYXS problem.
##
## @var{stats} has the fields:
## @table @asis
## @item "nst", "nfe", "nsetups", "nni"
## steps, right-hand side evaluations, linear solver setups, nonlinear
## (corrector) iterations
## @item "netf", "ncfn", "nnegf"
## error test failures, nonlinear convergence failures, steps retried
## because a component of "NonNegative" went negative
## @item "nge"
## empty; the event function evaluations are in "RootInfo"
## @item "qlast", "qcur"
## order of the last step and of the next one
## @item "h0used", "hlast", "hcur", "tcur"
## first, last and next step size, current internal time
## @item "RootInfo"
## "nge" (evaluations of the event functions) and "roots" (+1 or -1 for
## each function with a root at the last root return, rising or falling,
## 0 for the others)
## @item "QuadInfo"
## "nfQe" (quadrature integrand evaluations) and "netfQ" (quadrature
## error test failures)
## @item "LSInfo"
## "name" (the linear solver), then for "Dense" "njeD" and "nfeD", for
## "Band" "njeB" and "nfeB" (Jacobian evaluations and right-hand side
## evaluations for difference-quotient Jacobians), for "Diag" "nfeDI"
## (right-hand side evaluations for the diagonal estimate); for "GMRES", "BiCGStab"
## and "TFQMR" "nli" (linear iterations), "npe" (preconditioner setups),
## "nps" (preconditioner solves), "ncfl" (linear convergence failures),
## "njeSG" (Jacobian-vector products) and "nfeSG" (right-hand side
## evaluations for difference-quotient products)
## @item "FSAInfo"
## with forward sensitivities (@code{HalyxSensInit}): "nfSe" (calls of the
## sensitivity right-hand side), "nfeS" (right-hand side evaluations for
## difference-quotient sensitivities), "nsetupsS" (linear solver setups
## caused by the sensitivities), "netfS" (sensitivity error test
## failures), "nniS" and "ncfnS" (nonlinear iterations and convergence
## failures of the sensitivity corrector)
## @end table
## A sub-structure is empty when its feature is not in use.  @var{status} is
## 0 on success.  The number of order reductions made by stability limit
## detection is not among the fields; the C API reports it
## (@code{HalyxGetNumStabLimOrderReds}).
##
## Example:
## @example
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1);
## Halyx (1);
## st = HalyxGetStats ();
## printf ("%d steps, %d f evaluations\n", st.nst, st.nfe);
## HalyxFree ();
## @end example
## @seealso{Halyx, HalyxGet}
## @end deftypefn
function [stats, status] = HalyxGetStats ()
  if (nargin != 0)
    hxg_usage ("HalyxGetStats");
  endif
  [stats, status] = hxg_call ("HalyxGetStats", "Stats");
endfunction

%!test
%! ## The example's counters.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1);
%! Halyx (1);
%! st = HalyxGetStats ();
%! HalyxFree ();
%! assert (st.nst > 0 && st.nfe >= st.nst && st.tcur >= 1);
%! assert (st.LSInfo.name, "Dense");

%!error <called with too many inputs> HalyxGetStats (1)
