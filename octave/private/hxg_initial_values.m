## -*- texinfo -*-
## @deftypefn {} {[@var{t0}, @var{y0}] =} hxg_initial_values (@var{t0}, @var{y0}, @var{who})
## Bring the initial time and state into the form the module reads: real
## doubles, the state a column; NaN and Inf are refused at once, since the
## integration could only fail on them much later.
## @end deftypefn
function [t0, y0] = hxg_initial_values (t0, y0, who)
  if (! isreal (t0) || ! isscalar (t0) || ! (isnumeric (t0) || islogical (t0)))
    hxg_fail (who, "T0 must be a real scalar");
  endif
  y0 = hxg_real_vector (y0, "Y0", who);
  t0 = double (t0);
  if (! (isfinite (t0) && all (isfinite (y0))))
    hxg_check_finite (t0, "T0", who);
    hxg_check_finite (y0, "Y0", who);
  endif
endfunction
