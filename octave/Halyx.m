## -*- texinfo -*-
## @deftypefn  {} {[@var{status}, @var{t}, @var{y}] =} Halyx (@var{tout})
## @deftypefnx {} {[@var{status}, @var{t}, @var{y}] =} Halyx (@var{tout}, @var{itask})
## @deftypefnx {} {[@var{status}, @var{t}, @var{y}, @var{yQ}] =} Halyx (@dots{})
## @deftypefnx {} {[@var{status}, @var{t}, @var{y}, @var{yS}] =} Halyx (@dots{})
## @deftypefnx {} {[@var{status}, @var{t}, @var{y}, @var{yQ}, @var{yS}] =} Halyx (@dots{})
## Integrate the current HALYXS problem to one or several output times.
##
## Inputs:
## @table @var
## @item tout
## The output times, finite and in the direction of integration (equal
## times are allowed).  With rootfinding or a stop time, only one.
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
## @item yS
## With forward sensitivities (@code{HalyxSensInit}), which then need this
## last output: an N-by-Ns-by-Ntout array, @code{yS(:, :, k)} holding the
## sensitivities dy/dp at @code{t(k)}, one column per parameter.
## @end table
##
## Each call continues from where the last one stopped.  With a monitor
## ("MonitorFn"), the monitor is called after every internal step.  Errors
## carry the identifier @code{halyxs:Halyx}, except those of user functions.
##
## Example:
## @example
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1);
## [status, t, y] = Halyx (linspace (0.1, 1, 10));
## printf ("largest error: %.1e\n", max (abs (y - exp (-t))));
## if (have_window_system () && ! isempty (available_graphics_toolkits ()))
##   plot (t, y, "o", t, exp (-t));
## endif
## HalyxFree ();
## @end example
## @seealso{HalyxInit, HalyxGet, HalyxGetStats}
## @end deftypefn
function [status, t, y, varargout] = Halyx (tout, itask)
  if (nargin < 1 || nargin > 2)
    hxg_usage ("Halyx");
  endif
  if (nargin < 2)
    itask = "Normal";
  endif
  if (! isreal (tout) || ! (isnumeric (tout) || islogical (tout)))
    hxg_fail ("Halyx", "TOUT must be real");
  endif
  tout = double (full (tout));
  hxg_check_finite (tout, "TOUT", "Halyx");
  out = cell (1, max (3, nargout));
  [out{:}] = hxg_call ("Halyx", "Solve", tout, itask);
  [status, t, y] = out{1:3};
  varargout = out(4:end);
endfunction

%!test
%! ## The example's solve.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1);
%! [status, t, y] = Halyx (linspace (0.1, 1, 10));
%! HalyxFree ();
%! assert (status, 0);
%! assert (t, linspace (0.1, 1, 10), 1e-15);
%! assert (max (abs (y - exp (-t))) < 1e-2);

%!test
%! ## Output times must be finite; the problem stays usable.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1);
%! for tout = {[1 NaN], Inf, -Inf}
%!   try
%!     Halyx (tout{1});
%!     error ("no error");
%!   catch err
%!     assert (err.identifier, "halyxs:Halyx");
%!     assert (regexp (err.message, '^Halyx: TOUT (has|is) -?(NaN|Inf)'), 1);
%!   end_try_catch
%! endfor
%! [status, t] = Halyx (1);
%! HalyxFree ();
%! assert ([status, t], [0, 1]);
