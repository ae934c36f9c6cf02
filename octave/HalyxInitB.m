## -*- texinfo -*-
## @deftypefn  {} {[@var{idxB}, @var{status}] =} HalyxInitB (@var{fB}, @var{lmm}, @var{nls}, @var{tB0}, @var{yB0})
## @deftypefnx {} {[@var{idxB}, @var{status}] =} HalyxInitB (@var{fB}, @var{lmm}, @var{nls}, @var{tB0}, @var{yB0}, @var{optionsB})
## Define a backward (adjoint) problem of the checkpointed HALYXS forward problem.
##
## The backward problem yB' = fB(t, y(t), yB), yB(@var{tB0}) = @var{yB0},
## is integrated from @var{tB0} toward the initial time by @code{HalyxB},
## with y(t) interpolated from the checkpointed forward pass
## (@code{HalyxAdjInit}, then @code{Halyx}).  @var{tB0} must lie in the
## forward interval.
##
## Inputs:
## @table @var
## @item fB
## A function handle or a function name, called as
## @code{yBd = fB (t, y, yB)}, or @code{fB (t, y, yB, data)} when the
## backward problem has user data; it may also return a @var{flag} and new
## user data: @code{[yBd, flag, new_data] = fB (@dots{})}.  With the
## option "SensDependent" @code{true} it is called as
## @code{fB (t, y, yS, yB)}, @var{yS} being the N-by-Ns forward
## sensitivities (@code{HalyxSensInit}) at @var{t}.
## @item lmm
## "Adams" or "BDF".
## @item nls
## "Functional" or "Newton" (with the linear solver of @var{optionsB}:
## "Dense", "Band", "Diag", or the Krylov solvers with their
## preconditioners).
## @item optionsB
## A structure from @code{HalyxSetOptions}; its "JacobianFn" is called as
## @code{JB = fun (t, y, yB, fyB)} (data last), with a Krylov solver as
## @code{JvB = fun (t, y, yB, fyB, vB)}; "PrecSetupFn" as
## @code{jcur = fun (t, y, yB, fyB, jok, gamma)}, "PrecSolveFn" as
## @code{zB = fun (t, y, yB, fyB, rB)}, "GlocalFn" as
## @code{gB = fun (t, y, yB)} and "GcommFn" as @code{flag = fun (t, y, yB)}
## (see @code{help hxg_jtvB}, @code{help hxg_psetB}, @code{help hxg_psolB},
## @code{help hxg_glocB}, @code{help hxg_gcomB}); its "MonitorFn" as
## @code{new_data = fun (call, idxB, t, yB, yQB)} ("MonitorData" last).
## The forward options
## "StopTime", "NumRoots", "RootsFn", "NonNegative" and "ErrorMessages"
## are refused here.
## @end table
##
## Output: @var{idxB}, the index of the problem (0 for the first), by which
## @code{HalyxReInitB} and @code{HalyxGetStatsB} name it, and @var{status},
## 0 on success.  With "ErrorMessages" @code{false} for the forward problem
## a failure gives @var{status} -1 instead of an error; @var{idxB} is then
## -1, or the index of a problem whose set-up failed half-way, which
## @code{HalyxReInitB} completes.
##
## Example: the gradient of y(1) with respect to y(0) for y' = A y is
## yB(0) for yB' = -A' yB, yB(1) = e_1, which is expm (A)'(:, 1).
## @example
## A = [-1 0.5; 0 -2];
## opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
## HalyxInit (@@(t, y) A * y, "BDF", "Newton", 0, [1; 1], opts);
## HalyxAdjInit (25, "Hermite");
## Halyx (1);
## idxB = HalyxInitB (@@(t, y, yB) -A' * yB, "BDF", "Newton", 1, [1; 0], opts);
## [status, t, yB] = HalyxB (0);
## HalyxGetStatsB (idxB).nst
## HalyxFree ();
## @end example
## @seealso{HalyxAdjInit, HalyxReInitB, HalyxB, HalyxGetStatsB}
## @end deftypefn
function [idxB, status] = HalyxInitB (fB, lmm, nls, tB0, yB0, optionsB)
  if (nargin < 5 || nargin > 6)
    hxg_usage ("HalyxInitB");
  endif
  if (nargin < 6)
    optionsB = [];
  endif
  optionsB = hxg_prepare_options (optionsB, "HalyxInitB");
  ## With "SensDependent", fB also gets the forward sensitivities.
  fun = hxg_callable (fB, "HalyxInitB", sens_form ("FB", optionsB), 1);
  if (isempty (fun))
    hxg_fail ("HalyxInitB", "FB must be a function handle or the name of a function");
  endif
  [tB0, yB0] = hxg_initial_values (tB0, yB0, "HalyxInitB");
  [idxB, status] = hxg_call ("HalyxInitB", "InitB", fun, lmm, nls, tB0, yB0, optionsB);
endfunction

function what = sens_form (what, opts)
  if (isfield (opts, "SensDependent") && isequal (opts.SensDependent, true))
    what = [what "S"];
  endif
endfunction

%!test
%! ## The example, against the matrix exponential.
%! A = [-1 0.5; 0 -2];
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) A * y, "BDF", "Newton", 0, [1; 1], opts);
%! HalyxAdjInit (25, "Hermite");
%! Halyx (1);
%! idxB = HalyxInitB (@(t, y, yB) -A' * yB, "BDF", "Newton", 1, [1; 0], opts);
%! [status, t, yB] = HalyxB (0);
%! st = HalyxGetStatsB (idxB);
%! HalyxFree ();
%! E = expm (A);
%! assert (yB, E(1, :)', 1e-6);
%! assert (st.nst > 0 && isempty (st.nge));

%!error <FB takes 2 input\(s\), but it is called as \[yBd, flag, new_data\] = fB \(t, y, yB, data\)> HalyxInitB (@(t, y) y, "BDF", "Newton", 1, 1)
