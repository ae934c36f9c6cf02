## -*- texinfo -*-
## @deftypefn {} {} bench_write_csv (@var{res}, @var{file})
## Write every run of @code{bench_run}'s result @var{res} as one line of a
## CSV file: problem, solver, tolerance, error, fastest time, repetitions,
## evaluations, steps, callback overhead and status.
## @end deftypefn
function bench_write_csv (res, file)
  fid = fopen (file, "w");
  if (fid < 0)
    error ("bench_write_csv: cannot write %s", file);
  endif
  unwind_protect
    fprintf (fid, "problem,solver,rtol,error,time_s,reps,nfe,nje,nst,bare_call_s,overhead,status\n");
    for r = res.runs
      fprintf (fid, "%s,%s,%.0e,%.6e,%.6e,%d,%g,%g,%g,%.6e,%.4g,\"%s\"\n",
               res.probs{r.ip}.name, res.solvers(r.is).name, r.rtol, r.err,
               r.time, numel (r.times), r.nfe, r.nje, r.nst, r.bare,
               r.overhead, strrep (r.status, "\"", "'"));
    endfor
  unwind_protect_cleanup
    fclose (fid);
  end_unwind_protect
endfunction
