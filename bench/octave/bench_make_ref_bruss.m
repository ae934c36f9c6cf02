## -*- texinfo -*-
## @deftypefn {} {} bench_make_ref_bruss ()
## Compute the reference solution of the Brusselator benchmark
## (@code{bench_prob_bruss}, 500 unknowns, t = 10) and write it to
## @file{bench_ref_bruss.txt} beside this file.
##
## No published value exists for this discretization, so the solution is
## computed twice with unrelated methods at tight tolerances: lsode's BDF
## with the exact Jacobian, and the explicit Dormand-Prince pair of
## ode45.  The largest relative difference between the two is printed;
## the lsode result is written.  Takes about a minute.
## @end deftypefn
function bench_make_ref_bruss ()
  p = bench_prob_bruss ();
  old = bench_lsode_set ("integration method", "stiff",
                         "relative tolerance", 1e-12,
                         "absolute tolerance", 1e-16,
                         "step limit", 1e7);
  unwind_protect
    x = lsode ({p.f_yt, p.jac_yt}, p.y0, [p.t0, p.tf]);
  unwind_protect_cleanup
    bench_lsode_set (old{:});
  end_unwind_protect
  y_bdf = x(end, :)';
  sol = ode45 (p.f, [p.t0, p.tf], p.y0, odeset ("RelTol", 1e-12, "AbsTol", 1e-16));
  y_rk = sol.y(:, end);
  d = max (abs (y_bdf - y_rk) ./ abs (y_bdf));
  printf ("bench_make_ref_bruss: lsode BDF and ode45 agree to %.2e (max relative difference)\n", d);
  file = fullfile (fileparts (mfilename ("fullpath")), "bench_ref_bruss.txt");
  fid = fopen (file, "w");
  fprintf (fid, "%.17g\n", y_bdf);
  fclose (fid);
  printf ("bench_make_ref_bruss: wrote %s\n", file);
endfunction
