## -*- texinfo -*-
## @deftypefn {} {@var{v} =} hxg_real_vector (@var{v}, @var{name}, @var{who})
## @var{v} as a full double column; anything but a real vector is refused
## with "WHO: NAME must be a real vector".
## @end deftypefn
function v = hxg_real_vector (v, name, who)
  if (! isreal (v) || ! (isnumeric (v) || islogical (v)) || ! isvector (v))
    hxg_fail (who, "%s must be a real vector", name);
  endif
  v = double (full (v(:)));
endfunction
