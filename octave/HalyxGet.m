## -*- texinfo -*-
## @deftypefn  {} {[@var{dky}, @var{status}] =} HalyxGet ("DerivSolution", @var{t}, @var{k})
## @deftypefnx {} {[@var{dkyQ}, @var{status}] =} HalyxGet ("DerivQuadrature", @var{t}, @var{k})
## @deftypefnx {} {[@var{ewt}, @var{status}] =} HalyxGet ("ErrorWeights")
## Read derived quantities of the current HALYXS problem.
##
## "DerivSolution": the @var{k}-th derivative (k = 0 gives the solution
## itself) at time @var{t} of the polynomial that interpolates the solution
## over the last internal step; @var{t} must lie in that step.
## "DerivQuadrature": the same for the quadratures of @code{HalyxQuadInit}
## (one value per quadrature; k = 1 gives their integrands).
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
    print_usage ();
  endif
  switch (lower (key))
    case "derivsolution"
      if (numel (varargin) != 2)
        error ("HalyxGet: \"DerivSolution\" needs the time T and the order K");
      endif
      [value, status] = hxg_call (32, 1, varargin{:});
    case "derivquadrature"
      if (numel (varargin) != 2)
        error ("HalyxGet: \"DerivQuadrature\" needs the time T and the order K");
      endif
      [value, status] = hxg_call (32, 3, varargin{:});
    case "errorweights"
      if (! isempty (varargin))
        error ("HalyxGet: \"ErrorWeights\" takes no further inputs");
      endif
      [value, status] = hxg_call (32, 2);
    otherwise
      error ("HalyxGet: unknown key '%s'; valid keys are DerivSolution, DerivQuadrature, ErrorWeights", key);
  endswitch
endfunction
