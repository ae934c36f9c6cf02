## -*- texinfo -*-
## @deftypefn {} {@var{sol} =} hxode_solution (@var{res})
## Build the solution structure of @code{hxode} from the result of
## @code{hxode_solve}: the fields of Octave's own solvers (times as a row,
## states one column per time, events as columns and rows as @code{ode45}
## returns them, the counters), the stored dense output and, with
## sensitivities, yS (N-by-Ns-by-numel (x)).
## @end deftypefn
function sol = hxode_solution (res)
  sol.x = res.t;
  sol.y = res.y;
  sol.xe = res.te(:);
  sol.ye = res.ye.';
  sol.ie = res.ie(:);
  sol.solver = "hxode";
  sol.stats = hxode_counters (res.stats);
  sol.idata = struct ("method", res.lmm, "t", res.dense.t, "D", {res.dense.D});
  if (! isempty (res.yS))
    sol.yS = res.yS;
  endif
endfunction
