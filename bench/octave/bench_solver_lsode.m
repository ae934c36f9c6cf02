## -*- texinfo -*-
## @deftypefn {} {@var{r} =} bench_solver_lsode (@var{p}, @var{rtol}, @var{count}, @var{budget}, @var{method})
## Solve benchmark problem @var{p} with Octave's lsode.
##
## @var{method} is "stiff" (BDF with Newton iteration and the problem's
## Jacobian) or "non-stiff" (Adams with functional iteration).  The
## absolute tolerance is @var{rtol} times the problem's scale.  With
## @var{count} true, the right-hand side and Jacobian go through counting
## copies (lsode reports no statistics, and no step count).  lsode cannot
## be stopped early, so @var{budget} is not used.  Returns a result of
## @code{bench_result}.
## @end deftypefn
function r = bench_solver_lsode (p, rtol, count, budget, method)
  r = bench_result ();
  f = p.f_yt;
  jac = p.jac_yt;
  if (count)
    bench_tick ("reset");
    f = @(y, t) bench_tick (1, p.f_yt (y, t));
    if (! isempty (jac))
      jac = @(y, t) bench_tick (2, p.jac_yt (y, t));
    endif
  endif
  fcn = f;
  if (strcmp (method, "stiff") && ! isempty (jac))
    fcn = {f, jac};
  endif
  old = bench_lsode_set ("integration method", method,
                         "relative tolerance", rtol,
                         "absolute tolerance", rtol * p.atol_scale,
                         "step limit", 1e8,
                         "initial step size", -1,
                         "maximum order", -1,
                         "maximum step size", -1,
                         "minimum step size", 0);
  unwind_protect
    t0 = tic ();
    [x, istate, msg] = lsode (fcn, p.y0, [p.t0; p.tf]);
    r.time = toc (t0);
  unwind_protect_cleanup
    bench_lsode_set (old{:});
  end_unwind_protect
  r.y = x(end, :)';
  r.ok = (istate == 2);
  if (! r.ok)
    r.msg = msg;
  endif
  if (count)
    c = bench_tick ();
    r.nfe = c(1);
    r.nje = c(2);
  endif
endfunction
