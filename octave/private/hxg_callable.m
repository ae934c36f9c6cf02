## -*- texinfo -*-
## @deftypefn {} {@var{c} =} hxg_callable (@var{fun}, @var{who}, @var{what}, @var{fallback})
## Turn a user function into the form that the module's dispatchers call.
##
## @var{fun} is a function handle, the name of a function, or a cell
## @code{@{fun, nout@}}.  The result is @code{@{handle, nout@}}, where
## @var{nout} is the number of outputs to request from the function (its
## declared outputs, also for an anonymous function that only calls a named
## function; @var{fallback} when Octave cannot tell).  An empty @var{fun} gives @code{[]}.  @var{who} and
## @var{what} name the caller and the argument in error messages.
## @end deftypefn
function c = hxg_callable (fun, who, what, fallback)
  if (isempty (fun) && ! is_function_handle (fun))
    c = [];
    return;
  endif
  if (iscell (fun))
    if (numel (fun) != 2 || ! isscalar (fun{2}) || ! isreal (fun{2})
        || fun{2} != fix (fun{2}) || fun{2} < 0)
      error ("%s: %s given as a cell must be {fun, nout} with nout >= 0", who, what);
    endif
    c = {hxg_function_handle(fun{1}, who, what), double(fun{2})};
    return;
  endif
  fh = hxg_function_handle (fun, who, what);
  try
    nout = nargout (fh);
  catch
    nout = -1;
  end_try_catch
  if (nout < 0)
    nout = hxg_wrapped_nargout (fh, fallback);
  endif
  c = {fh, nout};
endfunction

## An anonymous function whose body is one call of a named function, such as
## @(t, y) rhs (t, y, p), returns what that function returns: ask for as many
## outputs as it declares (at most three), so that its flag and new data are
## not lost.  Anything else gets the fallback.
function nout = hxg_wrapped_nargout (fh, fallback)
  nout = fallback;
  body = regexp (func2str (fh), '^@\(([^)]*)\)\s*([A-Za-z]\w*)\s*\(.*\)$', "tokens", "once");
  if (isempty (body))
    return;
  endif
  params = strtrim (strsplit (body{1}, ","));
  name = body{2};
  if (any (strcmp (name, params)) || ! any (exist (name) == [2 103]))
    return;
  endif
  try
    declared = nargout (name);
  catch
    return;
  end_try_catch
  if (declared > 0)
    nout = min (declared, 3);
  endif
endfunction

function fh = hxg_function_handle (fun, who, what)
  if (is_function_handle (fun))
    fh = fun;
  elseif (ischar (fun) && isrow (fun))
    if (! any (exist (fun) == [2 3 5 103]))
      error ("%s: %s '%s' is not a function", who, what, fun);
    endif
    fh = str2func (fun);
  else
    error ("%s: %s must be a function handle or the name of a function", who, what);
  endif
endfunction
