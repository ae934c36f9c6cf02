## -*- texinfo -*-
## @deftypefn {} {[@var{stats}, @var{status}] =} HalyxGetStats ()
## Return the statistics of the current HALYXS problem.
##
## @var{stats} has the fields "nst" (steps), "nfe" (right-hand side
## evaluations), "nge" (empty; see "RootInfo"), "nsetups" (linear solver
## setups), "netf" (error test failures), "nni" (nonlinear iterations),
## "ncfn" (nonlinear convergence failures), "qlast" and "qcur" (last and
## next order), "h0used", "hlast", "hcur" (first, last and next step
## size), "tcur" (current internal time), and the sub-structures
## "RootInfo" ("nge" evaluations of the event functions, "roots": +1 or -1
## for each function with a root at the last root return, rising or
## falling, 0 for the others), "LSInfo" ("name", then for "Dense" "njeD"
## and "nfeD", for "Band" "njeB" and "nfeB": Jacobian evaluations and
## right-hand side evaluations for difference-quotient Jacobians; for
## "Diag" "nfeDI": right-hand side evaluations for the diagonal estimate),
## "QuadInfo" and "FSAInfo"; a sub-structure is empty when its feature is
## not in use.  @var{status} is 0 on success.
##
## Example:
## @example
## st = HalyxGetStats ();
## printf ("%d steps, %d f evaluations\n", st.nst, st.nfe);
## @end example
## @seealso{Halyx, HalyxGet}
## @end deftypefn
function [stats, status] = HalyxGetStats ()
  if (nargin != 0)
    print_usage ();
  endif
  [stats, status] = hxg_call (30);
endfunction
