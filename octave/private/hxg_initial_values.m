## -*- texinfo -*-
## @deftypefn {} {[@var{t0}, @var{y0}] =} hxg_initial_values (@var{t0}, @var{y0}, @var{who})
## Bring the initial time and state into the form the module reads: real
## doubles, the state a column.
## @end deftypefn
function [t0, y0] = hxg_initial_values (t0, y0, who)
  if (! isreal (t0) || ! isscalar (t0) || ! (isnumeric (t0) || islogical (t0)))
    error ("%s: T0 must be a real scalar", who);
  endif
  if (! isreal (y0) || ! (isnumeric (y0) || islogical (y0)) || ! isvector (y0))
    error ("%s: Y0 must be a real vector", who);
  endif
  t0 = double (t0);
  y0 = double (full (y0(:)));
endfunction
