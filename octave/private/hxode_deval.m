## -*- texinfo -*-
## @deftypefn {} {@var{yi} =} hxode_deval (@var{sol}, @var{ti})
## Evaluate the solution structure of @code{hxode} at the times @var{ti}
## (one column of @var{yi} per time) from its stored dense output: in each
## internal step, the Taylor polynomial at the step's end that the
## integrator itself interpolates with.
## @end deftypefn
function yi = hxode_deval (sol, ti)
  if (! is_solution (sol))
    error ("halyxs:hxode", "hxode: SOL must be a solution structure returned by hxode");
  endif
  if (! isnumeric (ti) || ! isreal (ti))
    error ("halyxs:hxode", "hxode: TI must be real times");
  endif
  ti = double (full (ti));
  steps = sol.idata.t;
  s = sign (steps(end) - steps(1));
  lo = min (sol.x([1 end]));
  hi = max (sol.x([1 end]));
  if (! all (ti(:) >= lo & ti(:) <= hi))
    error ("halyxs:hxode", "hxode: TI must lie in the solved interval [%g, %g]", lo, hi);
  endif
  ## Step k runs from steps(k) to steps(k+1).
  k = min (max (lookup (s * steps, s * ti(:).'), 1), numel (steps) - 1);
  yi = zeros (rows (sol.y), numel (ti));
  for j = 1:numel (ti)
    D = sol.idata.D{k(j)};
    dt = ti(j) - steps(k(j) + 1);
    yi(:, j) = D * (dt .^ (0:columns (D) - 1)).';
  endfor
endfunction

## A structure as hxode_solution makes it: the times, one column of states
## per time, and for each step between the times of idata.t the Taylor
## coefficients of the states (one column per order).
function ok = is_solution (sol)
  ok = (isstruct (sol) && isscalar (sol) && all (isfield (sol, {"solver", "x", "y", "idata"}))
        && ischar (sol.solver) && strcmp (sol.solver, "hxode"));
  ok = (ok && isnumeric (sol.x) && isreal (sol.x) && numel (sol.x) >= 2
        && isnumeric (sol.y) && ismatrix (sol.y) && columns (sol.y) == numel (sol.x)
        && isstruct (sol.idata) && isscalar (sol.idata) && all (isfield (sol.idata, {"t", "D"})));
  if (! ok)
    return;
  endif
  t = sol.idata.t;
  D = sol.idata.D;
  ok = (isa (t, "double") && isreal (t) && isvector (t) && numel (t) >= 2 && iscell (D)
        && numel (D) == numel (t) - 1
        && all (cellfun (@(d) is_coefficients (d, rows (sol.y)), D)));
endfunction

function ok = is_coefficients (d, n)
  ok = isa (d, "double") && ismatrix (d) && rows (d) == n && columns (d) >= 1;
endfunction
