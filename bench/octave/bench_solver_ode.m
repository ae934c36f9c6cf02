## -*- texinfo -*-
## @deftypefn {} {@var{r} =} bench_solver_ode (@var{p}, @var{rtol}, @var{count}, @var{budget}, @var{solver})
## Solve benchmark problem @var{p} with one of Octave's Runge-Kutta type
## solvers, @var{solver} = @@ode45, @@ode23 or @@ode23s.
##
## ode23s gets the problem's Jacobian.  The absolute tolerance is
## @var{rtol} times the problem's scale.  With @var{count} true, the user
## functions go through counting copies, and an output function stops the
## run once it has taken longer than @var{budget} seconds (the timed runs
## go without both).  Steps are the accepted steps (the solution structure
## holds one point per step).  Returns a result of @code{bench_result}.
## @end deftypefn
function r = bench_solver_ode (p, rtol, count, budget, solver)
  r = bench_result ();
  f = p.f;
  jac = p.jac;
  opts = odeset ("RelTol", rtol, "AbsTol", rtol * p.atol_scale);
  if (count)
    bench_tick ("reset");
    f = @(t, y) bench_tick (1, p.f (t, y));
    if (! isempty (jac))
      jac = @(t, y) bench_tick (2, p.jac (t, y));
    endif
    started = tic ();
    opts = odeset (opts, "OutputFcn", @(t, y, flag) stop_late (flag, started, budget));
  endif
  stiff = strcmp (func2str (solver), "ode23s");
  if (stiff && ! isempty (jac))
    opts = odeset (opts, "Jacobian", jac);
  endif
  ws = warning ("off", "all");
  lastwarn ("");
  unwind_protect
    t0 = tic ();
    sol = solver (f, [p.t0, p.tf], p.y0, opts);
    r.time = toc (t0);
  unwind_protect_cleanup
    warning (ws);
  end_unwind_protect
  r.y = sol.y(:, end);
  r.ok = (sol.x(end) == p.tf);
  if (! r.ok)
    r.msg = sprintf ("stopped at t = %g: %s", sol.x(end), lastwarn ());
    if (count && toc (started) > budget)
      r.over = true;
      r.msg = sprintf ("stopped at t = %g after %g s", sol.x(end), budget);
    endif
  endif
  r.nst = numel (sol.x) - 1;
  if (count)
    c = bench_tick ();
    r.nfe = c(1);
    r.nje = c(2);
  endif
endfunction

function stop = stop_late (flag, started, budget)
  stop = isempty (flag) && toc (started) > budget;
endfunction
