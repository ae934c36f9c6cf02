## -*- texinfo -*-
## @deftypefn {} {[@var{ev}, @var{terminal}] =} hxode_events (@var{events}, @var{ev}, @var{te}, @var{ye})
## Handle a root of the event functions found by the integrator at
## @var{te}: keep the functions whose crossing goes in their "direction",
## append them to the event lists @var{ev} (fields te, ye, ie) and tell
## whether one of them is terminal.
##
## The integrator reports every sign change, rising (+1) or falling (-1);
## the directions and terminal flags are read from the user's function at
## the root, as the @code{ode45} protocol returns them there.
## @end deftypefn
function [ev, terminal] = hxode_events (events, ev, te, ye)
  crossing = HalyxGetStats ().RootInfo.roots(:);
  [~, isterminal, direction] = events (te, ye);
  nev = numel (crossing);
  isterminal = hxode_event_flags (isterminal, nev, "isterminal");
  direction = hxode_event_flags (direction, nev, "direction");
  hit = find (crossing != 0 & (direction == 0 | direction == crossing));
  k = numel (hit);
  ev.te(end+1:end+k) = te;
  ev.ye(:, end+1:end+k) = repmat (ye(:), 1, k);
  ev.ie(end+1:end+k) = hit;
  terminal = any (isterminal(hit) != 0);
endfunction
