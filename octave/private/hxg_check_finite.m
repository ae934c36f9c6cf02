## -*- texinfo -*-
## @deftypefn {} {} hxg_check_finite (@var{x}, @var{name}, @var{who})
## Refuse NaN and Inf in the input @var{name} of the front-end function
## @var{who}, naming the first bad element.
## @end deftypefn
function hxg_check_finite (x, name, who)
  k = find (! isfinite (x), 1);
  if (isempty (k))
    return;
  endif
  if (isscalar (x))
    hxg_fail (who, "%s is %s; it must be finite", name, num2str (x(k)));
  endif
  hxg_fail (who, "%s has %s in element %d; it must be finite", name, num2str (x(k)), k);
endfunction
