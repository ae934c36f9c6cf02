## -*- texinfo -*-
## @deftypefn  {} {@var{status} =} HalyxInit (@var{odefun}, @var{lmm}, @var{nls}, @var{t0}, @var{y0})
## @deftypefnx {} {@var{status} =} HalyxInit (@var{odefun}, @var{lmm}, @var{nls}, @var{t0}, @var{y0}, @var{options})
## Set up a new initial-value problem y' = f(t, y), y(t0) = y0 for HALYXS.
##
## Any problem set up before is released first.
##
## Inputs:
## @table @var
## @item odefun
## The right-hand side: a function handle or a function name, called as
## @code{ydot = odefun (t, y)}, or @code{odefun (t, y, data)} when there is
## user data (the option "UserData", or @code{HalyxSet} later).  It may
## also return a @var{flag} (0 success, positive: recoverable failure, the
## step is retried smaller; negative: stop) and new user data:
## @code{[ydot, flag, new_data] = odefun (@dots{})}.  An anonymous function
## that calls one named function, such as @code{@@(t, y) rhs (t, y, p)}, is
## asked for as many outputs as that function declares; any other anonymous
## function for @var{ydot} only.  Pass @code{@{fun, nout@}} to set the number
## of outputs yourself.
## @item lmm
## "Adams" (non-stiff problems) or "BDF" (stiff problems).
## @item nls
## "Functional" (fixed-point iteration, for non-stiff problems) or
## "Newton" (with the linear solver of the option "LinearSolver").
## @item t0, y0
## The initial time and the initial state (a column; a row is turned into
## a column), both finite.
## @item options
## A structure from @code{HalyxSetOptions}; defaults when omitted.  A
## structure from @code{odeset} is refused with the HALYXS names of the
## options it holds.
## @end table
##
## Every user function is called with the inputs of its convention
## (@code{help hxg_rhs} and the others), the user data last when there is
## some.  A function that declares fewer inputs gets the leading ones: one
## that takes no data (@code{@@(t, y) -y}) never gets it, a Jacobian
## @code{@@(t, y)} does not get fy, and a monitor with three to five inputs
## gets that many.  A function that does not take the inputs it cannot do
## without is refused here, with the signature it is called with, and so
## is a monitor that takes no data when "MonitorData" is given (without
## "MonitorData", the results of such a monitor are ignored).  "JacobianFn"
## may also be a constant matrix.  "RootsFn" without "NumRoots" is called
## once at @var{t0} to count the event functions.  A NaN or Inf returned by
## the right-hand side or a Jacobian makes the integrator retry with a
## smaller step; if it still fails, the report names the function, the time
## and the first bad component.  For a root function a NaN or Inf ends the
## solve with that report at once.
##
## Output: @var{status} is 0 on success.  Errors end the call with a message
## @qcode{"Error using ==> FUNCTION@backslashchar{}nMESSAGE"} (and a line with the
## valid values after an illegal one) and the identifier
## @code{halyxs:HalyxInit}; an error raised by a user function keeps its
## own.  With the option "ErrorMessages" @code{false}, errors of the solve
## and of re-initializations give @var{status} -1 instead.
##
## Example:
## @example
## opts = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", 1e-8);
## HalyxInit (@@(t, y) [y(2); -y(1)], "Adams", "Functional", 0, [1; 0], opts);
## [status, t, y] = Halyx ([1 2 3]);
## HalyxFree ();
## @end example
## @seealso{HalyxSetOptions, Halyx, HalyxReInit, HalyxFree}
## @end deftypefn
function status = HalyxInit (odefun, lmm, nls, t0, y0, options)
  if (nargin < 5 || nargin > 6)
    hxg_usage ("HalyxInit");
  endif
  if (nargin < 6)
    options = [];
  endif
  ## The module prepares the usual inputs and sets up in one call; for any
  ## others it answers [] and the front end does the work and says what is
  ## wrong.
  persistent prepared_init = hxg_module_mode ("PreparedInit");
  persistent init = hxg_mode ("Init");
  try
    [status, done] = hxg (prepared_init, "HalyxInit", {"integrator", "linear solver"},
                          options, {t0, y0}, odefun, "ODEFUN", lmm, nls);
  catch err
    hxg_rethrow ("HalyxInit", err);
  end_try_catch
  if (done)
    return;
  endif
  fun = hxg_callable (odefun, "HalyxInit", "ODEFUN", 1);
  if (isempty (fun))
    hxg_fail ("HalyxInit", "ODEFUN must be a function handle or the name of a function");
  endif
  [t0, y0] = hxg_initial_values (t0, y0, "HalyxInit");
  options = hxg_problem_options (options, "HalyxInit", t0, y0);
  status = hxg_call ("HalyxInit", init, fun, lmm, nls, t0, y0, options);
endfunction

%!test
%! ## The example: a harmonic oscillator.
%! opts = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", 1e-8);
%! HalyxInit (@(t, y) [y(2); -y(1)], "Adams", "Functional", 0, [1; 0], opts);
%! [status, t, y] = Halyx ([1 2 3]);
%! HalyxFree ();
%! assert (status, 0);
%! assert (y, [cos(t); -sin(t)], 1e-5);

%!test
%! ## A Jacobian of (t, y), a constant one, and a root function counted at t0.
%! J = -eye (2);
%! jacs = {@(t, y) J, J};
%! for k = 1:numel (jacs)
%!   opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "JacobianFn", jacs{k},
%!                           "RootsFn", @(t, y) [y(1) - 0.5; y(2) - 0.5]);
%!   HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1; 2], opts);
%!   [status, t] = Halyx (10);
%!   st = HalyxGetStats ();
%!   assert ([status, st.RootInfo.roots'], [2, -1, 0]);
%!   assert (t, log (2), 1e-6);
%!   assert (st.LSInfo.nfeD, 0);
%! endfor
%! HalyxFree ();

%!error <HalyxInit: Y0 has NaN in element 2> HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1 NaN])
%!error <JacobianFn takes 1 input\(s\), but it is called as \[J, flag, new_data\] = fun \(t, y, fy, data\)> HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, HalyxSetOptions ("JacobianFn", @(t) -1))
