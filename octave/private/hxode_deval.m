## -*- texinfo -*-
## @deftypefn {} {@var{yi} =} hxode_deval (@var{sol}, @var{ti})
## Evaluate the solution structure of @code{hxode} at the times @var{ti}
## (one column of @var{yi} per time) from its stored dense output: in each
## internal step, the Taylor polynomial at the step's end that the
## integrator itself interpolates with.
## @end deftypefn
function yi = hxode_deval (sol, ti)
  if (! isfield (sol, "solver") || ! strcmp (sol.solver, "hxode") || ! isfield (sol, "idata"))
    error ("halyxs:hxode", "hxode: SOL must be a solution structure returned by hxode");
  endif
  if (! isnumeric (ti) || ! isreal (ti))
    error ("halyxs:hxode", "hxode: TI must be real times");
  endif
  steps = sol.idata.t;
  s = sign (steps(end) - steps(1));
  lo = min (sol.x([1 end]));
  hi = max (sol.x([1 end]));
  if (any (ti(:) < lo | ti(:) > hi))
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
