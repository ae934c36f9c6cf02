## -*- texinfo -*-
## @deftypefn {} {@var{status} =} HalyxAdjInit (@var{Nd}, @var{interp})
## Switch on checkpointing of the forward HALYXS problem for adjoint sensitivity analysis.
##
## From now on every forward solve (@code{Halyx}) stores a checkpoint every
## @var{Nd} internal steps and the data from which the forward solution is
## interpolated during the backward solve; @var{interp} is "Hermite"
## (cubic Hermite interpolation) or "Polynomial" (variable-degree
## polynomial interpolation).  Call it after @code{HalyxInit}; then solve
## the forward problem, define backward problems with @code{HalyxInitB}
## and integrate them with @code{HalyxB}.  @var{status} is 0 on success.
##
## Example: the gradient of y(1) with respect to y(0) for y' = -2 y is
## exp(-2); the adjoint yB' = 2 yB from yB(1) = 1 reaches it at t = 0.
## @example
## HalyxInit (@@(t, y) -2 * y, "BDF", "Newton", 0, 1,
##            HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
## HalyxAdjInit (50, "Hermite");
## Halyx (1);
## idxB = HalyxInitB (@@(t, y, yB) 2 * yB, "BDF", "Newton", 1, 1,
##                    HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
## [status, t, yB] = HalyxB (0);           # yB is close to exp (-2)
## HalyxFree ();
## @end example
## @seealso{HalyxAdjReInit, HalyxInitB, HalyxB, HalyxGet}
## @end deftypefn
function status = HalyxAdjInit (Nd, interp)
  if (nargin != 2)
    hxg_usage ("HalyxAdjInit");
  endif
  if (! (isnumeric (Nd) && isreal (Nd) && isscalar (Nd) && Nd == fix (Nd) && Nd >= 1))
    hxg_fail ("HalyxAdjInit", "ND must be a positive integer");
  endif
  status = hxg_call ("HalyxAdjInit", "AdjInit", double (Nd), interp);
endfunction

%!test
%! ## The example: the gradient of y(1) with respect to y(0).
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) -2 * y, "BDF", "Newton", 0, 1, opts);
%! HalyxAdjInit (50, "Hermite");
%! Halyx (1);
%! idxB = HalyxInitB (@(t, y, yB) 2 * yB, "BDF", "Newton", 1, 1, opts);
%! [status, t, yB] = HalyxB (0);
%! HalyxFree ();
%! assert ([idxB, status, t], [0, 0, 0]);
%! assert (yB, exp (-2), 1e-6);

%!error <ND must be a positive integer> HalyxAdjInit (0, "Hermite")
