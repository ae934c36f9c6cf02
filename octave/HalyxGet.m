## -*- texinfo -*-
## @deftypefn  {} {[@var{dky}, @var{status}] =} HalyxGet ("DerivSolution", @var{t}, @var{k})
## @deftypefnx {} {[@var{ewt}, @var{status}] =} HalyxGet ("ErrorWeights")
## Read derived quantities of the current HALYXS problem.
##
## "DerivSolution": the @var{k}-th derivative (k = 0 gives the solution
## itself) at time @var{t} of the polynomial that interpolates the solution
## over the last internal step; @var{t} must lie in that step.
## "ErrorWeights": the weights 1/(RelTol*|y_i| + AbsTol_i) of the error
## norm.  Both are columns with one value per component.  The key is
## matched without regard to case.  @var{status} is 0 on success.
##
## Example:
## @example
## [status, t, y] = Halyx (1);
## dydt = HalyxGet ("DerivSolution", t, 1);
## @end example
## @seealso{Halyx, HalyxGetStats}
## @end deftypefn
function [value, status] = HalyxGet (key, varargin)
  if (nargin < 1 || ! ischar (key))
    hxg_usage ("HalyxGet");
  endif
  ## key, further inputs it takes, what they are
  keys = {"DerivSolution", 2, "needs the time T and the order K"
          "ErrorWeights", 0, "takes no further inputs"
          "UserData", 0, "takes no further inputs"
          "MonitorData", 0, "takes no further inputs"};
  k = find (strcmpi (key, keys(:, 1)));
  if (isempty (k))
    hxg_fail ("HalyxGet", "unknown key '%s'; valid keys are %s", key, strjoin (keys(:, 1), ", "));
  endif
  if (numel (varargin) != keys{k, 2})
    hxg_fail ("HalyxGet", "\"%s\" %s", keys{k, 1}, keys{k, 3});
  endif
  [value, status] = hxg_call ("HalyxGet", "Get", hxg_mode (["Get:" keys{k, 1}]), varargin{:});
endfunction
