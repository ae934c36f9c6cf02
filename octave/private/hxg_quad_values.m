## -*- texinfo -*-
## @deftypefn {} {@var{yQ0} =} hxg_quad_values (@var{yQ0}, @var{who})
## The initial values of quadratures as a full double column; @var{who}
## names the caller in the error for anything but a real vector.
## @end deftypefn
function yQ0 = hxg_quad_values (yQ0, who)
  if (! isreal (yQ0) || ! (isnumeric (yQ0) || islogical (yQ0)) || ! isvector (yQ0))
    hxg_fail (who, "YQ0 must be a real vector");
  endif
  yQ0 = double (full (yQ0(:)));
endfunction
