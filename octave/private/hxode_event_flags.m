## -*- texinfo -*-
## @deftypefn {} {@var{v} =} hxode_event_flags (@var{v}, @var{nev}, @var{what})
## The "isterminal" or "direction" flags (@var{what}) of an events function
## with @var{nev} values as a column; a scalar applies to every function.
## @end deftypefn
function v = hxode_event_flags (v, nev, what)
  if (! (isnumeric (v) || islogical (v)) || ! isreal (v))
    error ("halyxs:hxode", "hxode: the events function must return numeric %s flags", what);
  endif
  v = double (v(:));
  if (isscalar (v))
    v = repmat (v, nev, 1);
  elseif (numel (v) != nev)
    error ("halyxs:hxode", "hxode: the events function returned %d values but %d %s flags",
           nev, numel (v), what);
  endif
endfunction
