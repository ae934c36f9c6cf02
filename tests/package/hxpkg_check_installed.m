## -*- texinfo -*-
## @deftypefn {} {} hxpkg_check_installed (@var{listfile}, @var{prefix}, @var{dispatchers})
## Load the installed halyxs package from the package list @var{listfile},
## check that its functions, its module and every dispatcher named in
## @var{dispatchers} (blank-separated, as the CMake build lists them) come
## from under @var{prefix}, solve
## Robertson's problem with @code{hxode} and with the front end, run the
## test blocks of the installed @code{hxode}, and exit with status 1 on a
## failure.
## @end deftypefn
function hxpkg_check_installed (listfile, prefix, dispatchers)
  pkg ("local_list", listfile);
  pkg ("global_list", fullfile (prefix, "global_packages"));
  pkg load halyxs;
  for name = [{"hxode", "HalyxInit", "HalyxSensInit", "hxg"}, strsplit(dispatchers, " ")]
    where = which (name{1});
    if (! strncmp (where, prefix, numel (prefix)))
      printf ("%s is not from the installed package: '%s'\n", name{1}, where);
      exit (1);
    endif
  endfor

  f = @(t, y) [-0.04*y(1) + 1e4*y(2)*y(3); 0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; 3e7*y(2)^2];
  lsode_options ("relative tolerance", 1e-10);
  lsode_options ("absolute tolerance", 1e-14);
  ref = lsode (@(y, t) f (t, y), [1; 0; 0], [0 40])(end, :);
  [t, y] = hxode (f, [0 40], [1; 0; 0], odeset ("RelTol", 1e-7, "AbsTol", 1e-12));
  HalyxInit (f, "BDF", "Newton", 0, [1; 0; 0], HalyxSetOptions ("RelTol", 1e-7, "AbsTol", 1e-12));
  [status, ~, yf] = Halyx (40);
  HalyxFree ();
  err = [norm((y(end, :) - ref) ./ ref, Inf), norm((yf.' - ref) ./ ref, Inf)];
  printf ("relative errors at t = 40: hxode %.2e, Halyx %.2e (status %d)\n", err, status);

  [npass, ntotal] = test ("hxode", "quiet", stdout);
  printf ("%d passed, %d failed\n", npass, ntotal - npass);
  exit (any (err > 1e-5) || status != 0 || t(end) != 40 || ntotal == 0 || npass < ntotal);
endfunction
