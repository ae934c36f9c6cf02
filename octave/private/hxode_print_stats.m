## -*- texinfo -*-
## @deftypefn {} {} hxode_print_stats (@var{st})
## Print the counters of a solve (HALYXS statistics @var{st}) with the
## labels of Octave's own solvers.
## @end deftypefn
function hxode_print_stats (st)
  c = hxode_counters (st);
  printf ("Number of successful steps: %d\n", c.nsteps);
  printf ("Number of failed attempts:  %d\n", c.nfailed);
  printf ("Number of function calls:   %d\n", c.nfevals);
  if (c.npds > 0 || c.ndecomps > 0)
    printf ("Number of partial derivatives: %d\n", c.npds);
    printf ("Number of LU decompositions:   %d\n", c.ndecomps);
    printf ("Number of linear solves:       %d\n", c.nlinsols);
  endif
endfunction
