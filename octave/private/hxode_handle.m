## -*- texinfo -*-
## @deftypefn {} {@var{fh} =} hxode_handle (@var{fun}, @var{what})
## Return the function handle for a user function given as a handle or a
## function name; @var{what} names the input in the error message.
## @end deftypefn
function fh = hxode_handle (fun, what)
  if (is_function_handle (fun))
    fh = fun;
  elseif (ischar (fun) && isrow (fun) && any (exist (fun) == [2 3 5 103]))
    fh = str2func (fun);
  else
    error ("halyxs:hxode", "hxode: %s must be a function handle or the name of a function", what);
  endif
endfunction
