## -*- texinfo -*-
## @deftypefn  {} {@var{status} =} HalyxReInit (@var{t0}, @var{y0})
## @deftypefnx {} {@var{status} =} HalyxReInit (@var{t0}, @var{y0}, @var{options})
## Restart the current HALYXS problem from new initial values.
##
## The problem keeps its right-hand side, method, iteration and size; y0
## must have as many components as in @code{HalyxInit}.  @var{options} is
## read as in @code{HalyxInit}: options that are not given take their
## defaults again, except "UserData", "LinearSolver" and the user functions
## of the linear solver, which keep their values.  Pass the options of
## @code{HalyxInit} again to keep them all.  A running monitor is ended and
## started again when @var{options} has a "MonitorFn".
##
## Output: @var{status} is 0 on success, -1 on failure with "ErrorMessages"
## @code{false}.
##
## Example:
## @example
## opts = HalyxSetOptions ("RelTol", 1e-6);
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1, opts);
## [~, t, y] = Halyx (1);
## HalyxReInit (0, 2, opts);        # same problem from y0 = 2
## [~, t, y] = Halyx (1);
## HalyxFree ();
## @end example
## @seealso{HalyxInit, Halyx}
## @end deftypefn
function status = HalyxReInit (t0, y0, options)
  if (nargin < 2 || nargin > 3)
    hxg_usage ("HalyxReInit");
  endif
  if (nargin < 3)
    options = [];
  endif
  ## The module prepares the usual inputs in one call; for any others it
  ## answers [] and the front end does the work and says what is wrong.
  persistent prepare = hxg_module_mode ("Prepare");
  p = hxg (prepare, "HalyxReInit", {"integrator", "linear solver"}, options, {t0, y0});
  if (iscell (p))
    [options, t0, y0] = p{:};
  else
    [t0, y0] = hxg_initial_values (t0, y0, "HalyxReInit");
    options = hxg_problem_options (options, "HalyxReInit", t0, y0);
  endif
  status = hxg_call ("HalyxReInit", "ReInit", t0, y0, options);
endfunction

%!test
%! ## The example: the restart doubles the solution.
%! opts = HalyxSetOptions ("RelTol", 1e-6);
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, opts);
%! [~, t, y1] = Halyx (1);
%! HalyxReInit (0, 2, opts);
%! [~, t, y2] = Halyx (1);
%! HalyxFree ();
%! assert (y2, 2 * y1, 1e-4);

%!test
%! ## A root function counted at t0 with the user data kept from HalyxInit.
%! opts = HalyxSetOptions ("UserData", 0.5);
%! HalyxInit (@(t, y, c) -y, "BDF", "Newton", 0, 1, opts);
%! HalyxReInit (0, 1, HalyxSetOptions ("RootsFn", @(t, y, c) [y - c; y - c / 2]));
%! [status, t] = Halyx (10);
%! HalyxFree ();
%! assert ([status, t], [2, log(2)], 1e-2);

%!error <HalyxReInit: T0 is NaN> HalyxReInit (NaN, 1)
