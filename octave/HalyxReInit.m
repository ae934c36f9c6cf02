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
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1, opts);
## [~, t, y] = Halyx (1);
## HalyxReInit (0, 2, opts);        # same problem from y0 = 2
## [~, t, y] = Halyx (1);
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
  [t0, y0] = hxg_initial_values (t0, y0, "HalyxReInit");
  options = hxg_problem_options (options, "HalyxReInit", t0, y0);
  status = hxg_call ("HalyxReInit", "ReInit", t0, y0, options);
endfunction
