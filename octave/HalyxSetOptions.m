## -*- texinfo -*-
## @deftypefn  {} {@var{options} =} HalyxSetOptions ()
## @deftypefnx {} {@var{options} =} HalyxSetOptions (@var{name}, @var{value}, @dots{})
## @deftypefnx {} {@var{options} =} HalyxSetOptions (@var{old}, @var{name}, @var{value}, @dots{})
## @deftypefnx {} {} HalyxSetOptions ()
## Create or change the option structure of a HALYXS problem.
##
## The structure holds every integrator and linear-solver option; options
## that are not set are empty and take their defaults.  Names are matched
## without regard to case.  With @var{old}, a structure of options (all or
## some of the fields), its values are kept unless changed.  Called with no
## input and no output, the function lists the options with their
## defaults.  Values are checked when the structure is used by
## @code{HalyxInit} or @code{HalyxReInit}.
##
## Integrator options:
## @table @asis
## @item "UserData"
## Any value handed to every user function as its last argument (and
## replaced by a function's third output when that is not empty).  Empty
## means no user data: the functions are then called without it.
## @item "RelTol", "AbsTol"
## Relative tolerance (default 1e-3); absolute tolerance, a scalar or a
## vector with one value per component (default 1e-6).
## @item "MaxNumSteps"
## Most internal steps per output time (default 500).
## @item "MaxOrder"
## Largest order: at most 12 for "Adams", 5 for "BDF".
## @item "InitialStep", "MaxStep", "MinStep"
## First step size (default: estimated), bounds on the step size.
## @item "StabilityLimDet"
## @code{true} switches BDF stability limit detection on.
## @item "MonitorFn", "MonitorData"
## A function called after every internal step during @code{Halyx}, and
## the data handed to it when not empty (see @code{help hxg_monitor}); to
## collect values, start it with a non-empty value such as a structure.
## @item "ErrorMessages"
## @code{false} turns errors of the module into a status of -1.
## @item "StopTime"
## A time the integration must not pass.
## @item "NumRoots", "RootsFn"
## Number of event functions and the function that returns their values
## (see @code{help hxg_root}).
## @item "SensDependent"
## Reserved for backward problems.
## @end table
##
## Linear-solver options (Newton iteration only):
## @table @asis
## @item "LinearSolver"
## "Dense" (default), "Band" or "Diag" (the diagonal of the Jacobian,
## estimated from one extra right-hand side evaluation per setup; for
## Jacobians dominated by their diagonal).  "GMRES", "BiCGStab" and
## "TFQMR" are names of solvers that are not part of this build.
## @item "JacobianFn"
## The Jacobian df/dy: an N-by-N matrix for "Dense", the band layout for
## "Band" (see @code{help hxg_djac}, @code{help hxg_bjac}); difference
## quotients are used without it.  "Diag" does not use it.
## @item "UpperBwidth", "LowerBwidth"
## Half-bandwidths of the band solver.
## @item "GramSchmidtType", "KrylovMaxDim", "PrecType", "PrecSetupFn"
## @itemx "PrecSolveFn", "PrecModule", "UpperBwidthDQ", "LowerBwidthDQ"
## @itemx "GlocalFn", "GcommFn"
## Options of the Krylov solvers and their preconditioners.
## @end table
##
## Example:
## @example
## opts = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", [1e-8; 1e-14; 1e-6]);
## opts = HalyxSetOptions (opts, "JacobianFn", @@robertson_jac);
## @end example
## @seealso{HalyxInit, HalyxReInit}
## @end deftypefn
function options = HalyxSetOptions (varargin)
  rows = hxg_option_table ("integrator", "linear solver");
  names = {rows.name};
  if (nargin == 0 && nargout == 0)
    list_options (rows);
    return;
  endif

  options = cell2struct (cell (numel (names), 1), names, 1);
  args = varargin;
  if (! isempty (args) && isstruct (args{1}))
    old = args{1};
    if (! isscalar (old))
      error ("HalyxSetOptions: OLD must be a scalar structure");
    endif
    for [value, field] = old
      options.(canonical_name (field, names)) = value;
    endfor
    args(1) = [];
  endif
  if (mod (numel (args), 2) != 0)
    error ("HalyxSetOptions: options must be given as NAME, VALUE pairs");
  endif
  for k = 1:2:numel (args)
    if (! ischar (args{k}) || ! isrow (args{k}))
      error ("HalyxSetOptions: option names must be strings");
    endif
    options.(canonical_name (args{k}, names)) = args{k+1};
  endfor
endfunction

function list_options (rows)
  printf ("HALYXS options:\n");
  for r = rows
    d = r.default;
    if (isempty (d))
      printf ("  %s\n", r.name);
    elseif (ischar (d))
      printf ("  %-16s default \"%s\"\n", r.name, d);
    elseif (islogical (d))
      printf ("  %-16s default %s\n", r.name, {"false", "true"}{d + 1});
    else
      printf ("  %-16s default %g\n", r.name, d);
    endif
  endfor
  printf ("A count or step size of 0 leaves the choice to the integrator or solver.\n");
endfunction

function name = canonical_name (name, names)
  k = find (strcmpi (name, names));
  if (isempty (k))
    error ("HalyxSetOptions: unknown option '%s'; valid options are:\n  %s", name,
           strjoin (names, ", "));
  endif
  name = names{k};
endfunction
