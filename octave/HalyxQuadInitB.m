## -*- texinfo -*-
## @deftypefn  {} {@var{status} =} HalyxQuadInitB (@var{idxB}, @var{fQB}, @var{yQB0})
## @deftypefnx {} {@var{status} =} HalyxQuadInitB (@var{idxB}, @var{fQB}, @var{yQB0}, @var{qoptsB})
## Add quadrature variables, integrals along the backward solution, to a HALYXS backward problem.
##
## The quadratures qB(t) = yQB0 + integral from tB0 to t of
## fQB(s, y(s), yB(s)) ds are integrated together with the backward
## problem @var{idxB} (from @code{HalyxInitB}), toward the initial time;
## @code{HalyxB} then returns them as its fourth output.  Call it after
## @code{HalyxInitB} or @code{HalyxReInitB} and before the problem's first
## backward step.  The typical use is the gradient of a functional with
## respect to parameters p: with fQB = -yB' * df/dp, qB at the initial time
## is that gradient (plus yQB0).
##
## Inputs:
## @table @var
## @item idxB
## The index of the backward problem.
## @item fQB
## The integrand: a function handle or a function name, called as
## @code{yQBd = fQB (t, y, yB)}, or @code{fQB (t, y, yB, data)} when the
## backward problem has user data; @var{y} is the forward solution at
## @var{t}, interpolated from the checkpointed forward pass.  It returns
## one value per quadrature and may also return a @var{flag} (0 success,
## positive: recoverable failure, negative: stop) and new user data:
## @code{[yQBd, flag, new_data] = fQB (@dots{})}.  With "SensDependent"
## @code{true} in @var{qoptsB} it is called as @code{fQB (t, y, yS, yB)},
## @var{yS} being the N-by-Ns forward sensitivities at @var{t}.
## @item yQB0
## The values of the quadratures at tB0 (a vector).
## @item qoptsB
## A structure from @code{HalyxSetQuadOptions}; defaults when omitted.
## @end table
##
## Output: @var{status} is 0 on success.
##
## Example: for y' = -p y, y(0) = 1, the gradient of y(1) with respect to
## p, which is -exp (-p).
## @example
## p = 2;
## opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
## HalyxInit (@@(t, y) -p * y, "BDF", "Newton", 0, 1, opts);
## HalyxAdjInit (20, "Hermite");
## Halyx (1);
## idxB = HalyxInitB (@@(t, y, yB) p * yB, "BDF", "Newton", 1, 1, opts);
## HalyxQuadInitB (idxB, @@(t, y, yB) yB * y, 0);
## [status, t, yB, dGdp] = HalyxB (0);     # dGdp is close to -exp (-p)
## HalyxFree ();
## @end example
## @seealso{HalyxQuadReInitB, HalyxInitB, HalyxB, HalyxSetQuadOptions}
## @end deftypefn
function status = HalyxQuadInitB (idxB, fQB, yQB0, qoptsB)
  if (nargin < 3 || nargin > 4)
    hxg_usage ("HalyxQuadInitB");
  endif
  if (nargin < 4)
    qoptsB = [];
  endif
  qoptsB = hxg_prepare_options (qoptsB, "HalyxQuadInitB", @HalyxSetQuadOptions, {"quadrature"});
  ## With "SensDependent", fQB also gets the forward sensitivities.
  what = "FQB";
  if (isfield (qoptsB, "SensDependent") && isequal (qoptsB.SensDependent, true))
    what = "FQBS";
  endif
  fun = hxg_callable (fQB, "HalyxQuadInitB", what, 1);
  if (isempty (fun))
    hxg_fail ("HalyxQuadInitB", "FQB must be a function handle or the name of a function");
  endif
  yQB0 = hxg_real_vector (yQB0, "YQB0", "HalyxQuadInitB");
  status = hxg_call ("HalyxQuadInitB", "QuadInitB", idxB, fun, yQB0, qoptsB);
endfunction

%!test
%! ## The example, against the exact gradient.
%! p = 2;
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) -p * y, "BDF", "Newton", 0, 1, opts);
%! HalyxAdjInit (20, "Hermite");
%! Halyx (1);
%! idxB = HalyxInitB (@(t, y, yB) p * yB, "BDF", "Newton", 1, 1, opts);
%! status = HalyxQuadInitB (idxB, @(t, y, yB) yB * y, 0);
%! [status2, t, yB, dGdp] = HalyxB (0);
%! st = HalyxGetStatsB (idxB);
%! HalyxFree ();
%! assert ([status, status2, t], [0, 0, 0]);
%! assert (dGdp, -exp (-p), 1e-6);
%! assert (st.QuadInfo.nfQe > 0);

%!error <FQB takes 2 input\(s\), but it is called as \[yQBd, flag, new_data\] = fQB \(t, y, yB, data\)> HalyxQuadInitB (0, @(t, y) y, 0)
