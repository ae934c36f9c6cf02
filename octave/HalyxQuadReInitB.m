## -*- texinfo -*-
## @deftypefn  {} {@var{status} =} HalyxQuadReInitB (@var{idxB}, @var{yQB0})
## @deftypefnx {} {@var{status} =} HalyxQuadReInitB (@var{idxB}, @var{yQB0}, @var{qoptsB})
## Restart the quadratures of a HALYXS backward problem from new values.
##
## @var{yQB0} must have as many values as the quadratures of
## @code{HalyxQuadInitB} for problem @var{idxB}; they become the
## quadratures at the problem's current time (after @code{HalyxReInitB},
## at its new tB0).  The integrand stays; @var{qoptsB} (from
## @code{HalyxSetQuadOptions}, defaults when omitted) sets error control
## and tolerances anew.  @var{status} is 0 on success.
##
## Example: the gradient of y(1) with respect to p for y' = -p y, twice
## from one forward pass, the second time starting the quadrature at 1.
## @example
## p = 2;
## opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
## HalyxInit (@@(t, y) -p * y, "BDF", "Newton", 0, 1, opts);
## HalyxAdjInit (20, "Hermite");
## Halyx (1);
## idxB = HalyxInitB (@@(t, y, yB) p * yB, "BDF", "Newton", 1, 1, opts);
## HalyxQuadInitB (idxB, @@(t, y, yB) yB * y, 0);
## [~, ~, ~, g1] = HalyxB (0);             # -exp (-p)
## HalyxReInitB (idxB, 1, 1, opts);
## HalyxQuadReInitB (idxB, 1);
## [~, ~, ~, g2] = HalyxB (0);             # 1 - exp (-p)
## HalyxFree ();
## @end example
## @seealso{HalyxQuadInitB, HalyxReInitB, HalyxSetQuadOptions}
## @end deftypefn
function status = HalyxQuadReInitB (idxB, yQB0, qoptsB)
  if (nargin < 2 || nargin > 3)
    hxg_usage ("HalyxQuadReInitB");
  endif
  if (nargin < 3)
    qoptsB = [];
  endif
  qoptsB = hxg_prepare_options (qoptsB, "HalyxQuadReInitB", @HalyxSetQuadOptions,
                                {"quadrature"});
  yQB0 = hxg_real_vector (yQB0, "YQB0", "HalyxQuadReInitB");
  status = hxg_call ("HalyxQuadReInitB", "QuadReInitB", idxB, yQB0, qoptsB);
endfunction

%!test
%! ## The example.
%! p = 2;
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) -p * y, "BDF", "Newton", 0, 1, opts);
%! HalyxAdjInit (20, "Hermite");
%! Halyx (1);
%! idxB = HalyxInitB (@(t, y, yB) p * yB, "BDF", "Newton", 1, 1, opts);
%! HalyxQuadInitB (idxB, @(t, y, yB) yB * y, 0);
%! [~, ~, ~, g1] = HalyxB (0);
%! HalyxReInitB (idxB, 1, 1, opts);
%! status = HalyxQuadReInitB (idxB, 1);
%! [~, ~, ~, g2] = HalyxB (0);
%! HalyxFree ();
%! assert (status, 0);
%! assert ([g1, g2], [-exp(-p), 1 - exp(-p)], 1e-6);
