## -*- texinfo -*-
## @deftypefn {} {@var{r} =} hxode_ode45_user (@var{solver})
## An @code{ode45} user's script, written once for @code{ode45}: a damped
## pendulum with the damping and the length as extra parameters, an events
## function that stops at the first upward zero crossing of the angle, and
## an output function that collects every output.  @var{solver} is
## @code{@@ode45} or @code{@@hxode}; nothing else changes.  Returns the
## outputs and what the output function saw.
## @end deftypefn
function r = hxode_ode45_user (solver)
  c = 0.3;
  L = 2;
  opts = odeset ("RelTol", 1e-8, "AbsTol", 1e-10,
                 "Events", @pendulum_events, "OutputFcn", @collect);
  collect ("reset");
  [t, y, te, ye, ie] = solver (@pendulum, [0 20], [1 0.1], opts, c, L);
  r = struct ("t", t, "y", y, "te", te, "ye", ye, "ie", ie, "seen", collect ());
endfunction

function dy = pendulum (t, y, c, L)
  dy = [y(2); -c*y(2) - 9.81/L*sin(y(1))];
endfunction

function [value, isterminal, direction] = pendulum_events (t, y, c, L)
  value = [y(1); y(2)];
  isterminal = [1; 0];
  direction = [1; -1];
endfunction

## Remembers the flags and the number of points per call.
function out = collect (t, y, flag, varargin)
  persistent seen;
  if (nargin == 1 && strcmp (t, "reset"))
    seen = struct ("flags", {{}}, "t", []);
    return;
  endif
  if (nargin == 0)
    out = seen;
    return;
  endif
  seen.flags{end+1} = flag;
  if (isempty (flag))
    seen.t(end+1:end+numel (t)) = t;
  endif
  out = false;
endfunction
