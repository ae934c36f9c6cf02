## -*- texinfo -*-
## @deftypefn  {} {[@var{status}, @var{t}, @var{yB}, @var{yQB}] =} HalyxB (@var{toutB})
## @deftypefnx {} {[@var{status}, @var{t}, @var{yB}, @var{yQB}] =} HalyxB (@var{toutB}, @var{itask})
## Integrate the HALYXS backward problems toward the initial time.
##
## All backward problems (@code{HalyxInitB}) advance together to each
## time of @var{toutB}, which run against the direction of the forward
## problem and lie inside its checkpointed interval; @var{itask} is
## "Normal" (the default) or "OneStep" (one internal step toward a single
## @var{toutB}).  @var{status} is 0 on success.  With one backward
## problem, @var{t} (1-by-numel (@var{toutB})) holds the times reached and
## @var{yB} their states, one column each; with several, @var{t} and
## @var{yB} are cell arrays with one cell per problem: cell idxB + 1 holds
## the results of the problem @var{idxB}.  @var{yQB} holds the backward
## quadratures (@code{HalyxQuadInitB}) in the same way, one column per
## time; with several problems, the cell of a problem without quadratures
## is empty, and without any quadratures @var{yQB} is empty.  A
## backward problem with a "MonitorFn" is advanced one internal step at a
## time with a monitor call after each ("Normal" only, one problem
## only).  Errors carry the identifier
## @code{halyxs:HalyxB}, except those of user functions.
##
## Example: two backward problems, the gradients of y(1) and of y(1)^2
## with respect to y(0) for y' = -y.
## @example
## opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 2, opts);
## HalyxAdjInit (20, "Hermite");
## [~, ~, y1] = Halyx (1);
## HalyxInitB (@@(t, y, yB) yB, "BDF", "Newton", 1, 1, opts);
## HalyxInitB (@@(t, y, yB) yB, "BDF", "Newton", 1, 2 * y1, opts);
## [status, t, yB] = HalyxB ([0.5 0]);     # yB@{1@}(end), yB@{2@}(end)
## HalyxFree ();
## @end example
## @seealso{HalyxInitB, HalyxAdjInit, HalyxGetStatsB}
## @end deftypefn
function [status, t, yB, yQB] = HalyxB (toutB, itask)
  if (nargin < 1 || nargin > 2)
    hxg_usage ("HalyxB");
  endif
  if (nargin < 2)
    itask = "Normal";
  endif
  if (! isreal (toutB) || ! (isnumeric (toutB) || islogical (toutB)))
    hxg_fail ("HalyxB", "TOUTB must be real");
  endif
  toutB = double (full (toutB));
  hxg_check_finite (toutB, "TOUTB", "HalyxB");
  [status, t, yB, yQB] = hxg_call ("HalyxB", "SolveB", toutB, itask);
endfunction

%!test
%! ## The example: the cells follow the indices of the problems.
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 2, opts);
%! HalyxAdjInit (20, "Hermite");
%! [~, ~, y1] = Halyx (1);
%! HalyxInitB (@(t, y, yB) yB, "BDF", "Newton", 1, 1, opts);
%! HalyxInitB (@(t, y, yB) yB, "BDF", "Newton", 1, 2 * y1, opts);
%! [status, t, yB] = HalyxB ([0.5 0]);
%! HalyxFree ();
%! assert (status, 0);
%! assert (size (t), [2 1]);
%! assert (t{1}, [0.5 0], 1e-12);
%! assert ([yB{1}(end), yB{2}(end)], [exp(-1), 2 * y1 * exp(-1)], 1e-6);

%!error <HalyxB: TOUTB is NaN; it must be finite> HalyxB (NaN)
