## -*- texinfo -*-
## @deftypefn {} {[@var{v}, @var{rel}] =} bench_interp_line (@var{err}, @var{cost}, @var{e})
## Read the cost of reaching error @var{e} off a work-precision line.
##
## The line is given by the runs (@var{err}(i), @var{cost}(i)); runs that
## failed (NaN) are dropped, and so are runs that another run beats on
## both error and cost, so that the line falls as the error grows.  Inside
## the range of errors the cost is interpolated linearly in log-log.
## Outside it there is only a bound; @var{rel} tells how the true cost
## relates to @var{v}: "=" inside the range; ">" when @var{e} is more
## accurate than the most accurate run (reaching it would cost more than
## that run, whose cost is @var{v}); "<" when @var{e} is less accurate than
## the least accurate run (it would cost less than that run, @var{v}).
## @var{v} is NaN and @var{rel} "" when the line has no runs.
## @end deftypefn
function [v, rel] = bench_interp_line (err, cost, e)
  ok = isfinite (err) & isfinite (cost) & err > 0 & cost > 0;
  err = err(ok);
  cost = cost(ok);
  v = NaN;
  rel = "";
  if (isempty (err) || ! (e > 0))
    return;
  endif
  [err, i] = sort (err(:));
  cost = cost(i)(:);
  keep = cost < [Inf; cummin(cost)(1:end-1)];   # beats every more accurate run
  err = err(keep);
  cost = cost(keep);
  if (e < err(1))
    v = cost(1);
    rel = ">";
  elseif (e > err(end))
    v = cost(end);
    rel = "<";
  elseif (numel (err) == 1)
    v = cost(1);
    rel = "=";
  else
    v = exp (interp1 (log (err), log (cost), log (e)));
    rel = "=";
  endif
endfunction

%!test
%! ## On a straight log-log line the interpolation is exact.
%! err = [1e-2, 1e-4, 1e-6];
%! cost = [1, 10, 100];
%! [v, rel] = bench_interp_line (err, cost, 1e-3);
%! assert (v, sqrt (10), 1e-12);
%! assert (rel, "=");

%!test
%! ## A run beaten on error and cost by another is not part of the line,
%! ## and failed runs are dropped.
%! err = [1e-2, 1e-3, 1e-4, NaN];
%! cost = [1, 50, 10, 2];
%! [v, rel] = bench_interp_line (err, cost, 1e-3);
%! assert (v, sqrt (10), 1e-12);
%! assert (rel, "=");

%!test
%! ## Outside the range only bounds are known.
%! [v, rel] = bench_interp_line ([1e-2, 1e-4], [1, 10], 1e-6);
%! assert ({v, rel}, {10, ">"});
%! [v, rel] = bench_interp_line ([1e-2, 1e-4], [1, 10], 1);
%! assert ({v, rel}, {1, "<"});
%! [v, rel] = bench_interp_line ([NaN, NaN], [1, 2], 1e-3);
%! assert ({v, rel}, {NaN, ""});
