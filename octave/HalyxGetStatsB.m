## -*- texinfo -*-
## @deftypefn {} {[@var{stats}, @var{status}] =} HalyxGetStatsB (@var{idxB})
## Return the counters of the HALYXS backward problem @var{idxB}.
##
## @var{stats} has the fields "nst", "nfe", "nge" (empty), "nsetups",
## "netf", "nni", "ncfn", "qlast", "qcur", "h0used", "hlast", "hcur",
## "tcur", "QuadInfo" (empty) and "LSInfo" (the linear solver's name and
## counters, empty with functional iteration), as @code{HalyxGetStats}
## gives them for the forward problem.  @var{status} is 0 on success.
##
## Example:
## @example
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1);
## HalyxAdjInit (10, "Hermite");
## Halyx (1);
## idxB = HalyxInitB (@@(t, y, yB) yB, "Adams", "Functional", 1, 1);
## HalyxB (0);
## st = HalyxGetStatsB (idxB)
## HalyxFree ();
## @end example
## @seealso{HalyxInitB, HalyxB, HalyxGetStats}
## @end deftypefn
function [stats, status] = HalyxGetStatsB (idxB)
  if (nargin != 1)
    hxg_usage ("HalyxGetStatsB");
  endif
  [stats, status] = hxg_call ("HalyxGetStatsB", "StatsB", idxB);
endfunction

%!test
%! ## The example: functional iteration has no linear solver.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1);
%! HalyxAdjInit (10, "Hermite");
%! Halyx (1);
%! idxB = HalyxInitB (@(t, y, yB) yB, "Adams", "Functional", 1, 1);
%! HalyxB (0);
%! [st, status] = HalyxGetStatsB (idxB);
%! HalyxFree ();
%! assert (status, 0);
%! assert (st.tcur, 0, 1e-12);
%! assert (isempty (st.LSInfo) && st.nst > 0);
