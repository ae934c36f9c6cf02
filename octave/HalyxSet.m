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
## HalyxSet ("StopTime", 5, "UserData", struct ("k", 2));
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
