## -*- texinfo -*-
## @deftypefn  {} {@var{v} =} bench_tick (@var{k}, @var{v})
## @deftypefnx {} {@var{counts} =} bench_tick ()
## @deftypefnx {} {} bench_tick ("reset")
## Count calls of user functions for solvers that report no statistics.
##
## @code{bench_tick (k, v)} adds one to counter @var{k} (1 right-hand
## side, 2 Jacobian) and returns @var{v} unchanged, so that
## @code{@@(t, y) bench_tick (1, f (t, y))} is a counting copy of f.
## Without inputs it returns the two counters; "reset" clears them.
## @end deftypefn
function v = bench_tick (k, v)
  persistent counts = [0, 0];
  if (nargin == 0)
    v = counts;
  elseif (ischar (k))
    counts = [0, 0];
  else
    counts(k) += 1;
  endif
endfunction
