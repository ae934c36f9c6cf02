## -*- texinfo -*-
## @deftypefn {} {@var{s} =} bench_solvers ()
## Return the table of solvers that the benchmarks compare.
##
## Each entry has a short @code{name}, a @code{label} for reports, the
## class of problems it runs on (@code{stiff} true: stiff problems only;
## false: non-stiff problems only), @code{ours} (true for this system's
## methods, false for the peers) and @code{run}, a handle
## @code{r = run (p, rtol, count, budget)} returning a result of
## @code{bench_result}.  The peers are Octave's own lsode, ode45, ode23 and
## ode23s.
## @end deftypefn
function s = bench_solvers ()
  s = struct ("name", {}, "label", {}, "stiff", {}, "ours", {}, "run", {});
  s(end+1) = entry ("halyxs-bdf", "HALYXS BDF, Newton", true, true,
                    @(p, rt, c, b) bench_solver_halyxs (p, rt, c, b, "BDF"));
  s(end+1) = entry ("lsode-bdf", "lsode stiff (BDF)", true, false,
                    @(p, rt, c, b) bench_solver_lsode (p, rt, c, b, "stiff"));
  s(end+1) = entry ("ode23s", "ode23s", true, false,
                    @(p, rt, c, b) bench_solver_ode (p, rt, c, b, @ode23s));
  s(end+1) = entry ("halyxs-adams", "HALYXS Adams, functional", false, true,
                    @(p, rt, c, b) bench_solver_halyxs (p, rt, c, b, "Adams"));
  s(end+1) = entry ("lsode-adams", "lsode non-stiff (Adams)", false, false,
                    @(p, rt, c, b) bench_solver_lsode (p, rt, c, b, "non-stiff"));
  s(end+1) = entry ("ode45", "ode45", false, false,
                    @(p, rt, c, b) bench_solver_ode (p, rt, c, b, @ode45));
  s(end+1) = entry ("ode23", "ode23", false, false,
                    @(p, rt, c, b) bench_solver_ode (p, rt, c, b, @ode23));
endfunction

function e = entry (name, label, stiff, ours, run)
  e = struct ("name", name, "label", label, "stiff", stiff, "ours", ours, "run", run);
endfunction
