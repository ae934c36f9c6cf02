## -*- texinfo -*-
## @deftypefn  {} {@var{r} =} bench_solver_halyxs (@var{p}, @var{rtol}, @var{count}, @var{budget}, @var{lmm})
## @deftypefnx {} {@var{r} =} bench_solver_halyxs (@dots{}, @var{name}, @var{value}, @dots{})
## Solve benchmark problem @var{p} with HALYXS through its Octave front end.
##
## @var{lmm} "BDF" uses Newton iteration with the problem's Jacobian: the
## band solver when the problem gives a band Jacobian (@code{p.jac_band},
## @code{p.mu}, @code{p.ml}), the dense solver otherwise.  "Adams" uses
## functional iteration.  The absolute tolerance is @var{rtol} times the
## problem's scale.  The counts come from @code{HalyxGetStats}, so
## @var{count} changes nothing; @var{budget} is not used either.  The time
## covers @code{HalyxInit} and @code{Halyx}, as the peers' times cover
## their set-up.  Further @var{name}, @var{value} pairs are options of
## @code{HalyxSetOptions} that tune the solve.  Returns a result of
## @code{bench_result}.
##
## This is the one place where the benchmarks meet the HALYXS front end.
## @end deftypefn
function r = bench_solver_halyxs (p, rtol, count, budget, lmm, varargin)
  r = bench_result ();
  opts = HalyxSetOptions ("RelTol", rtol, "AbsTol", rtol * p.atol_scale,
                          "MaxNumSteps", 1e8, "ErrorMessages", false, varargin{:});
  if (strcmp (lmm, "BDF"))
    nls = "Newton";
    if (isfield (p, "jac_band"))
      opts = HalyxSetOptions (opts, "LinearSolver", "Band",
                              "UpperBwidth", p.mu, "LowerBwidth", p.ml,
                              "JacobianFn", p.jac_band);
    else
      opts = HalyxSetOptions (opts, "LinearSolver", "Dense",
                              "JacobianFn", p.jac_tyf);
    endif
  else
    nls = "Functional";
  endif
  unwind_protect
    t0 = tic ();
    status = HalyxInit (p.f, lmm, nls, p.t0, p.y0, opts);
    if (status == 0)
      [status, t, y] = Halyx (p.tf, "Normal");
    endif
    r.time = toc (t0);
    r.ok = (status == 0);
    if (r.ok)
      r.y = y;
    else
      r.msg = sprintf ("status %d", status);
    endif
    st = HalyxGetStats ();
    r.nst = st.nst;
    r.nfe = st.nfe;
    r.nje = 0;
    if (isstruct (st.LSInfo))
      r.nfe += sum (cellfun (@(k) st.LSInfo.(k), intersect (fieldnames (st.LSInfo), {"nfeD", "nfeB"})));
      r.nje = sum (cellfun (@(k) st.LSInfo.(k), intersect (fieldnames (st.LSInfo), {"njeD", "njeB"})));
    endif
  unwind_protect_cleanup
    HalyxFree ();
  end_unwind_protect
endfunction
