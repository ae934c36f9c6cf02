## -*- texinfo -*-
## @deftypefn {} {@var{g} =} hxode_bind (@var{fh}, @var{params})
## The function @code{@var{g} (t, y, @dots{})} that calls
## @code{@var{fh} (t, y, @var{params}@{:@})}, for the module, which passes
## a right-hand side (t, y) and a Jacobian (t, y, fy).
##
## A function that takes exactly (t, y) and has no parameters is given to
## the module as it is: the module then passes it just those two inputs,
## and each call saves the cost of a wrapping function call.
## @end deftypefn
function g = hxode_bind (fh, params)
  try
    declared = nargin (fh);
  catch
    declared = -1;
  end_try_catch
  if (isempty (params) && declared == 2)
    g = fh;
  else
    g = @(t, y, varargin) fh(t, y, params{:});
  endif
endfunction
