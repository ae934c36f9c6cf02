## -*- texinfo -*-
## @deftypefn {} {@var{yS0} =} hxg_sens_values (@var{yS0}, @var{who})
## Bring initial sensitivities into the form the module reads: a real
## double N-by-Ns matrix without NaN or Inf (a vector counts as one
## column per element only when N is 1, as given).
## @end deftypefn
function yS0 = hxg_sens_values (yS0, who)
  if (! isreal (yS0) || ! (isnumeric (yS0) || islogical (yS0)) || ndims (yS0) != 2
      || isempty (yS0))
    hxg_fail (who, "YS0 must be a real N-by-Ns matrix");
  endif
  yS0 = double (full (yS0));
  hxg_check_finite (yS0(:), "YS0", who);
endfunction
