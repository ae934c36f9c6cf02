## -*- texinfo -*-
## @deftypefn {} {@var{status} =} HalyxSet (@var{name}, @var{value}, @dots{})
## Change options of the current HALYXS problem between calls of Halyx.
##
## @var{name} is "UserData" (the data handed to every user function) or
## "StopTime" (a time the integration must not pass), matched without
## regard to case.  @var{status} is 0 on success.
##
## Example:
## @example
## decay = @@(t, y, p) -p.k * y;
## HalyxInit (decay, "BDF", "Newton", 0, 1, HalyxSetOptions ("UserData", struct ("k", 1)));
## [status, t, y] = Halyx (1);
## HalyxSet ("StopTime", 5, "UserData", struct ("k", 2));
## [status, t, y] = Halyx (10);                  # status 1: stopped at t = 5
## HalyxFree ();
## @end example
## @seealso{HalyxSetOptions, Halyx}
## @end deftypefn
function status = HalyxSet (varargin)
  if (nargin == 0 || mod (nargin, 2) != 0)
    hxg_usage ("HalyxSet");
  endif
  changes = struct ("UserData", [], "StopTime", []);
  for k = 1:2:nargin
    name = varargin{k};
    if (ischar (name) && strcmpi (name, "UserData"))
      changes.UserData = varargin{k+1};
    elseif (ischar (name) && strcmpi (name, "StopTime"))
      changes.StopTime = varargin{k+1};
    else
      hxg_fail ("HalyxSet", "unknown option; valid options are UserData, StopTime");
    endif
  endfor
  status = hxg_call ("HalyxSet", "Set", changes);
endfunction

%!test
%! ## The example: new data from t = 1 on, and the stop time.
%! decay = @(t, y, p) -p.k * y;
%! HalyxInit (decay, "BDF", "Newton", 0, 1, HalyxSetOptions ("UserData", struct ("k", 1)));
%! [status, t, y] = Halyx (1);
%! HalyxSet ("StopTime", 5, "UserData", struct ("k", 2));
%! [status, t, y] = Halyx (10);
%! HalyxFree ();
%! assert ([status, t], [1, 5]);
%! assert (y, exp (-1 - 2 * 4), -0.1);

%!test
%! ## User data given later does not reach a right-hand side that takes none.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1);
%! HalyxSet ("UserData", struct ("k", 2));
%! [status, t, y] = Halyx (1);
%! HalyxFree ();
%! assert (status, 0);
%! assert (y, exp (-1), 1e-2);

%!error <unknown option; valid options are UserData, StopTime> HalyxSet ("Foo", 1)
