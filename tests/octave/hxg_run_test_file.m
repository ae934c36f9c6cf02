## -*- texinfo -*-
## @deftypefn {} {} hxg_run_test_file (@var{file}, @var{mexdir}, @var{octdir})
## Run the %!test blocks of @var{file} with the module folder @var{mexdir}
## and the Octave front-end folder @var{octdir} on the path, print
## "N passed, N failed" and exit with status 1 when a block failed.
##
## Octave's own test runners exit with 0 even when blocks fail, so CTest
## needs this wrapper to see a failure.
## @end deftypefn
function hxg_run_test_file (file, mexdir, octdir)
  addpath (octdir);
  addpath (mexdir);
  [npass, ntotal] = test (file, "quiet", stdout);
  nfail = ntotal - npass;
  printf ("%d passed, %d failed\n", npass, nfail);
  if (ntotal == 0)
    printf ("no test blocks found in %s\n", file);
    exit (1);
  endif
  exit (nfail > 0);
endfunction
