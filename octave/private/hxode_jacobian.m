## -*- texinfo -*-
## @deftypefn {} {[@var{jac}, @var{solver}] =} hxode_jacobian (@var{given}, @var{n}, @var{params})
## Choose the linear solver of the Newton iteration from the options
## "Jacobian" and "JPattern": the band solver when the pattern is banded
## (narrower than the full matrix), the dense one otherwise.  @var{solver}
## is a list of HALYXS option names and values; @var{jac} is the Jacobian
## function in the form the chosen solver calls, or empty for difference
## quotients.
## @end deftypefn
function [jac, solver] = hxode_jacobian (given, n, params)
  [mu, ml] = bandwidths (given, n);
  user = user_jacobian (given, n, params);
  if (mu + ml + 1 < n)
    solver = {"LinearSolver", "Band", "UpperBwidth", mu, "LowerBwidth", ml};
    if (! isempty (user))
      user = @(t, y, varargin) hxode_band_layout (user (t, y), mu, ml);
    endif
  else
    solver = {"LinearSolver", "Dense"};
  endif
  jac = [];
  if (! isempty (user))
    jac = {user, 1};
    solver(end+1:end+2) = {"JacobianFn", jac};
  endif
endfunction

## The half-bandwidths of the pattern; a full matrix without one.
function [mu, ml] = bandwidths (given, n)
  mu = n - 1;
  ml = n - 1;
  if (! isfield (given, "JPattern"))
    return;
  endif
  P = given.JPattern;
  if (! (isnumeric (P) || islogical (P)) || ! isequal (size (P), [n n]))
    error ("halyxs:hxode", "hxode: \"JPattern\" must be an N-by-N matrix (N = %d)", n);
  endif
  [i, j] = find (P);
  mu = max ([0; j(:) - i(:)]);
  ml = max ([0; i(:) - j(:)]);
endfunction

function user = user_jacobian (given, n, params)
  user = [];
  if (! isfield (given, "Jacobian"))
    return;
  endif
  J = given.Jacobian;
  if (isnumeric (J))
    if (! isreal (J) || ! isequal (size (J), [n n]))
      error ("halyxs:hxode", "hxode: a constant \"Jacobian\" must be a real N-by-N matrix (N = %d)", n);
    endif
    J = double (J);
    user = @(t, y, varargin) J;
  else
    fh = hxode_handle (J, "option \"Jacobian\"");
    user = hxode_bind (fh, params);
  endif
endfunction
