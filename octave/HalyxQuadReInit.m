## -*- texinfo -*-
## @deftypefn  {} {@var{status} =} HalyxQuadReInit (@var{yQ0})
## @deftypefnx {} {@var{status} =} HalyxQuadReInit (@var{yQ0}, @var{qopts})
## Restart the quadratures of the current HALYXS problem from new values.
##
## @var{yQ0} must have as many values as the quadratures of
## @code{HalyxQuadInit}; they become the quadratures at the current time of
## the integration (for a new problem, after @code{HalyxReInit}, at its t0).
## The integrand stays; @var{qopts} (from @code{HalyxSetQuadOptions},
## defaults when omitted) sets error control and tolerances anew, and the
## counters of "QuadInfo" start again from zero.  The status is as for
## @code{HalyxQuadInit}.
##
## Example:
## @example
## HalyxInit (@@(t, y) -y, "Adams", "Functional", 0, 1);
## HalyxQuadInit (@@(t, y) y, 0);
## [status, t, y, yQ] = Halyx (1);
## HalyxReInit (0, 2);
## HalyxQuadReInit (0);
## [status, t, y, yQ] = Halyx (1);   # twice the first yQ
## HalyxFree ();
## @end example
## @seealso{HalyxQuadInit, HalyxSetQuadOptions, HalyxReInit}
## @end deftypefn
function status = HalyxQuadReInit (yQ0, qopts)
  if (nargin < 1 || nargin > 2)
    hxg_usage ("HalyxQuadReInit");
  endif
  if (nargin < 2)
    qopts = [];
  endif
  qopts = hxg_prepare_options (qopts, "HalyxQuadReInit", @HalyxSetQuadOptions, {"quadrature"});
  yQ0 = hxg_real_vector (yQ0, "YQ0", "HalyxQuadReInit");
  status = hxg_call ("HalyxQuadReInit", "QuadReInit", yQ0, qopts);
endfunction
