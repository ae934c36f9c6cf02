## -*- texinfo -*-
## @deftypefn {} {@var{status} =} HalyxSensToggleOff ()
## Stop integrating the forward sensitivities of the current HALYXS problem, keeping their set-up.
##
## Later solves integrate the state alone and @code{Halyx} no longer
## returns the sensitivities (nor takes an output for them); "FSAInfo" of
## @code{HalyxGetStats} is empty.  @code{HalyxSensReInit} turns them on
## again with the same number of sensitivities and the same sensitivity
## right-hand side.  @var{status} is 0 on success.
##
## Example:
## @example
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1);
## HalyxSensInit (1, @@(t, y, yd, yS) -yS, 1);
## [status, t, y, yS] = Halyx (1);
## HalyxSensToggleOff ();
## [status, t, y] = Halyx (2);    # the state only
## HalyxFree ();
## @end example
## @seealso{HalyxSensInit, HalyxSensReInit}
## @end deftypefn
function status = HalyxSensToggleOff ()
  if (nargin != 0)
    hxg_usage ("HalyxSensToggleOff");
  endif
  status = hxg_call ("HalyxSensToggleOff", "SensToggleOff");
endfunction

%!test
%! ## The example: after the switch the solve has three outputs.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1);
%! HalyxSensInit (1, @(t, y, yd, yS) -yS, 1);
%! [~, ~, ~, yS] = Halyx (1);
%! assert (HalyxSensToggleOff (), 0);
%! [status, t, y] = Halyx (2);
%! st = HalyxGetStats ();
%! HalyxFree ();
%! assert ([status, t], [0, 2]);
%! assert (isempty (st.FSAInfo));

%!error <called with too many inputs> HalyxSensToggleOff (1)
