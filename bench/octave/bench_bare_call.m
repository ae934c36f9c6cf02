## -*- texinfo -*-
## @deftypefn {} {@var{s} =} bench_bare_call (@var{f}, @var{a}, @var{b})
## Return the time in seconds of one bare call @code{f (a, b)}: the
## median over three batches of a loop of calls, each batch lasting about
## 0.05 s.  This is the floor for the cost of a right-hand side evaluation
## that no solver calling the Octave function can go below.
## @end deftypefn
function s = bench_bare_call (f, a, b)
  f (a, b);
  t0 = tic ();
  k = 0;
  while (toc (t0) < 0.01)
    f (a, b);
    k++;
  endwhile
  n = max (10, ceil (5 * k));
  per = zeros (1, 3);
  for r = 1:3
    t0 = tic ();
    for i = 1:n
      f (a, b);
    endfor
    per(r) = toc (t0) / n;
  endfor
  s = median (per);
endfunction
