## -*- texinfo -*-
## @deftypefn {} {@var{r} =} bench_result ()
## Return an empty result of one solver run: final state, success flag,
## message, wall time of set-up and solve, the counts of right-hand side
## evaluations, Jacobian evaluations and steps (NaN where the solver
## cannot tell), and whether the run was stopped for taking longer than
## its budget.
## @end deftypefn
function r = bench_result ()
  r = struct ("y", [], "ok", false, "msg", "", "time", NaN,
              "nfe", NaN, "nje", NaN, "nst", NaN, "over", false);
endfunction
