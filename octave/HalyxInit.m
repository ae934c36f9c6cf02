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
## @code{ydot = odefun (t, y)}, or @code{odefun (t, y, data)} when the
## option "UserData" is given.  It may also return a @var{flag} (0 success,
## positive: recoverable failure, negative: stop) and new user data:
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
## a column).
## @item options
## A structure from @code{HalyxSetOptions}; defaults when omitted.
## @end table
##
## Output: @var{status} is 0 on success.  Errors end the call with a message
## @qcode{"Error using ==> FUNCTION@backslashchar{}nMESSAGE"}; with the
## option "ErrorMessages" @code{false}, they give @var{status} -1 instead.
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
  fun = hxg_callable (odefun, "HalyxInit", "ODEFUN", 1);
  if (isempty (fun))
    hxg_fail ("HalyxInit", "ODEFUN must be a function handle or the name of a function");
  endif
  [t0, y0] = hxg_initial_values (t0, y0, "HalyxInit");
  options = hxg_problem_options (options, "HalyxInit", t0, y0);
  status = hxg_call ("HalyxInit", "Init", fun, lmm, nls, t0, y0, options);
endfunction
