## -*- texinfo -*-
## @deftypefn {} {[@var{c}, @var{range}] =} bench_fit_line (@var{err}, @var{cost})
## Fit a work-precision line to runs (@var{err}(i), @var{cost}(i)): the
## least-squares line of log cost on log error, @code{log (cost) =
## c(1) * log (err) + c(2)}.  Failed runs (NaN, Inf, 0) are left out.
## @var{range} is [smallest, largest] error of the runs used.  @var{c} and
## @var{range} are empty when fewer than 3 runs are left.
##
## Where the achieved error jumps about from one tolerance to the next (the
## error of an orbit after one period), reading a peer's cost off its line
## at one run's error compares that run's luck with the peer's best runs:
## the line of either solver through all its runs compares like with like.
## @end deftypefn
function [c, range] = bench_fit_line (err, cost)
  ok = isfinite (err) & isfinite (cost) & err > 0 & cost > 0;
  c = [];
  range = [];
  if (sum (ok) < 3)
    return;
  endif
  c = polyfit (log (err(ok)), log (cost(ok)), 1);
  range = [min(err(ok)), max(err(ok))];
endfunction

%!test
%! ## Runs on a power law give it back exactly.
%! err = [1e-2, 1e-4, 1e-6, 1e-8];
%! [c, range] = bench_fit_line (err, 3 * err .^ -0.25);
%! assert (c, [-0.25, log(3)], 1e-12);
%! assert (range, [1e-8, 1e-2]);

%!test
%! ## Scatter about the line averages out; failed runs are left out.
%! err = 10 .^ -(2:7);
%! cost = 100 * err .^ -0.2 .* [1.1, 0.9, 1.1, 0.9, 1.1, 0.9];
%! [c, range] = bench_fit_line ([err, NaN], [cost, 5]);
%! assert (c(1), -0.2, 0.01);
%! assert (range, [1e-7, 1e-2]);
%! assert (isempty (bench_fit_line ([1e-2, NaN, 1e-4], [1, 2, Inf])));
