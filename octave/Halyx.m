## -*- texinfo -*-
## @deftypefn  {} {[@var{status}, @var{t}, @var{y}] =} Halyx (@var{tout})
## @deftypefnx {} {[@var{status}, @var{t}, @var{y}] =} Halyx (@var{tout}, @var{itask})
## @deftypefnx {} {[@var{status}, @var{t}, @var{y}, @var{yQ}] =} Halyx (@dots{})
## Integrate the current HALYXS problem to one or several output times.
##
## Inputs:
## @table @var
## @item tout
## The output times, in the direction of integration (equal times are
## allowed).  With rootfinding or a stop time, only one.
## @item itask
## "Normal" (default): integrate past each output time and interpolate the
## solution there; "OneStep": take one internal step toward @var{tout} and
## return its time and state.
## @end table
##
## Outputs:
## @table @var
## @item status
## 0 on success, 1 when the stop time was reached, 2 when a root of the
## event functions was found (@var{t} is then the root's time and
## @code{HalyxGetStats ().RootInfo.roots} tells which function had it),
## -1 on failure with "ErrorMessages" @code{false}.
## @item t
## The times reached, one per output time (a row).
## @item y
## The states at those times, one column each.
## @item yQ
## With quadratures (@code{HalyxQuadInit}), which then need this output:
## their values at those times, one column each.
## @end table
##
## Each call continues from where the last one stopped.  With a monitor
## ("MonitorFn"), the monitor is called after every internal step.
##
## Example:
## @example
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1);
## [status, t, y] = Halyx (linspace (0.1, 1, 10));
## plot (t, y, t, exp (-t));
## @end example
## @seealso{HalyxInit, HalyxGet, HalyxGetStats}
## @end deftypefn
function [status, t, y, varargout] = Halyx (tout, itask)
  if (nargin < 1 || nargin > 2)
    print_usage ();
  endif
  if (nargin < 2)
    itask = "Normal";
  endif
  if (! isreal (tout) || ! (isnumeric (tout) || islogical (tout)))
    error ("Halyx: TOUT must be real");
  endif
  out = cell (1, max (3, nargout));
  [out{:}] = hxg_call (20, double (full (tout)), itask);
  [status, t, y] = out{1:3};
  varargout = out(4:end);
endfunction
