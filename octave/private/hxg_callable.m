## -*- texinfo -*-
## @deftypefn {} {@var{c} =} hxg_callable (@var{fun}, @var{who}, @var{what}, @var{fallback})
## @deftypefnx {} {@var{c} =} hxg_callable (@var{fun}, @var{who}, @var{what}, @var{fallback}, @var{krylov})
## Turn a user function into the form that the module's dispatchers call.
##
## @var{fun} is a function handle, the name of a function, or a cell
## @code{@{fun, nout@}}; for "JacobianFn" also a constant matrix.  The
## result is @code{@{handle, nout, nin@}}: @var{nout} is the number of
## outputs to request from the function (its declared outputs, also for an
## anonymous function that only calls a named function; @var{fallback}
## when Octave cannot tell), @var{nin} the number of inputs it takes (-1:
## all that are passed).  A function that declares fewer inputs than the
## convention of @var{what} passes gets the leading ones, as long as it
## takes those it cannot do without; otherwise it is refused here with
## the signature it is called with.  An empty @var{fun} gives @code{[]}.
## @var{who} and @var{what} name the caller and the argument in error
## messages.  With @var{krylov} true, "JacobianFn" is the Jacobian-vector
## product of a Krylov solver (a constant matrix J then gives J * v).
## @end deftypefn
function c = hxg_callable (fun, who, what, fallback, krylov = false)
  if (isempty (fun) && ! is_function_handle (fun))
    c = [];
    return;
  endif
  if (strcmp (what, "JacobianFn") && (isnumeric (fun) || islogical (fun)))
    c = constant_jacobian (fun, who, krylov);
    return;
  endif
  ## The product J v has a convention of its own.
  key = what;
  if (krylov && strcmp (what, "JacobianFn"))
    key = "JacTimesVec";
  elseif (strcmp (what, "JacobianFn") && any (strcmp (who, {"HalyxInitB", "HalyxReInitB"})))
    key = "JacobianFnB";  # a backward Jacobian also gets yB
  endif
  if (iscell (fun))
    if (numel (fun) != 2 || ! isscalar (fun{2}) || ! isreal (fun{2})
        || fun{2} != fix (fun{2}) || fun{2} < 0)
      hxg_fail (who, "%s given as a cell must be {fun, nout} with nout >= 0", what);
    endif
    fh = hxg_function_handle (fun{1}, who, what);
    c = {fh, double(fun{2}), inputs_taken(fh, who, what, key)};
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
  c = {fh, nout, inputs_taken(fh, who, what, key)};
endfunction

## A constant Jacobian is a function of no inputs that returns it, or, as
## a Jacobian-vector product, one of t, y, fy, v that returns J * v.
function c = constant_jacobian (J, who, krylov)
  if (! isreal (J) || ndims (J) != 2)
    hxg_fail (who, "JacobianFn given as a matrix must be a real matrix");
  endif
  J = double (full (J));
  if (! all (isfinite (J(:))))
    hxg_fail (who, "JacobianFn given as a matrix has NaN or Inf elements");
  endif
  if (krylov)
    c = {@(t, y, fy, v) J * v, 1, 4};
  else
    c = {@() J, 1, 0};
  endif
endfunction

## The inputs that the convention of each user function passes, and how
## many of them a function must take at least: {what, passed (without the
## data), needed, signature}.
function [passed, needed, signature] = convention (what)
  persistent table = {
    "ODEFUN", 2, 2, "[ydot, flag, new_data] = odefun (t, y, data)"
    "RootsFn", 2, 2, "[g, flag, new_data] = fun (t, y, data)"
    "FQ", 2, 2, "[yQd, flag, new_data] = fQ (t, y, data)"
    "FS", 4, 4, "[ySd, flag, new_data] = fS (t, y, yd, yS, data)"
    "JacobianFn", 3, 2, "[J, flag, new_data] = fun (t, y, fy, data)"
    "JacTimesVec", 4, 4, "[Jv, flag, new_data] = jtv (t, y, fy, v, data)"
    "PrecSetupFn", 5, 5, "[jcur, flag, new_data] = pset (t, y, fy, jok, gamma, data)"
    "PrecSolveFn", 4, 4, "[z, flag, new_data] = psol (t, y, fy, r, data)"
    "GlocalFn", 2, 2, "[g, flag, new_data] = gloc (t, y, data)"
    "GcommFn", 2, 2, "[flag, new_data] = gcom (t, y, data)"
    "MonitorFn", 5, 3, "new_data = fun (call, t, y, yQ, yS, data)"
    "FB", 3, 3, "[yBd, flag, new_data] = fB (t, y, yB, data)"
    "JacobianFnB", 4, 3, "[JB, flag, new_data] = fun (t, y, yB, fyB, data)"
  };
  k = find (strcmp (what, table(:, 1)));
  if (isempty (k))
    [passed, needed, signature] = deal (-1, 0, "");
  else
    [passed, needed, signature] = table{k, 2:4};
  endif
endfunction

## All inputs (-1) for a function that takes the data or has varargin, or
## whose count Octave cannot tell; else the number it declares.
function nin = inputs_taken (fh, who, what, key)
  [passed, needed, signature] = convention (key);
  try
    declared = nargin (fh);
  catch
    declared = -1;
  end_try_catch
  nin = -1;
  if (passed < 0 || declared < 0 || declared > passed)
    return;
  endif
  if (declared < needed)
    hxg_fail (who, "%s takes %d input(s), but it is called as %s (data last only when there is user data)",
              what, declared, signature);
  endif
  nin = declared;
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
  params = regexp (body{1}, '\w+', "match");  # the parameter names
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
      hxg_fail (who, "%s '%s' is not a function", what, fun);
    endif
    fh = str2func (fun);
  else
    hxg_fail (who, "%s must be a function handle or the name of a function", what);
  endif
endfunction
