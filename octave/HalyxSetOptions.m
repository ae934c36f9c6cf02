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
## @item "MaxErrTestFails", "MaxConvFails"
## Error-test failures (default 7) and corrector failures (default 10) that
## end a step, each from 1 to 100.  Raise them for problems with fronts or
## sharp transients, where a step ends in "the error test failed
## repeatedly" or "the corrector convergence failed repeatedly" although a
## smaller step would pass.
## @item "MaxNonlinIters", "NonlinConvCoef"
## Corrector iterations per attempt (default 3, from 1 to 100), and the
## corrector's tolerance as a fraction of the error test's (default 0.1,
## in (0, 1]).  A looser test (0.5 to 1) saves evaluations on non-stiff
## problems under "Functional" iteration, where the default asks for a
## second iteration on about half the steps; a tighter one makes the error
## estimate more reliable.  More iterations can save failed attempts on
## mildly stiff problems.  For speed at matched accuracy: with "Newton"
## and a fresh Jacobian ("JacobianMaxAge" 0), "NonlinConvCoef" 1 saves 10
## to 20% of the evaluations on small stiff problems; with "Functional" on
## a non-stiff problem whose right-hand side dominates the cost,
## "MaxNonlinIters" 1 with "NonlinConvCoef" 1 makes a step cost one
## evaluation (a step whose corrector does not settle is retried with a
## smaller step, so raise "MaxConvFails" if it is reached); it trades
## iterations for steps, so compare the evaluation counts of
## @code{HalyxGetStats} on the problem at hand.
## @item "StepChangeThreshold", "OrderChangeThreshold"
## After a successful step, a proposed step-size ratio below
## "StepChangeThreshold" keeps the step size, and the order changes only
## when the best ratio of the orders q-1, q and q+1 reaches
## "OrderChangeThreshold" (both default 1.5, from 1 to 10; an order change
## takes effect only together with a step change, so an order threshold
## below the step threshold acts as the step threshold).  Milder values let
## the step follow the error more closely, which makes the solution more
## accurate for about the same work.  On small stiff problems with "BDF",
## "Newton" and fresh Jacobians, 1.3 and 1.3 with "ErrTestFailBias" 10
## save 5 to 15% of the evaluations at matched accuracy (HIRES, Van der
## Pol) and cost at most 5% more where the step grows steadily over many
## decades (Robertson kinetics to t = 1e11); 1.2 and 1.3 give two to three
## times smaller errors at the same tolerance on HIRES but cost Robertson
## about 10% more, in failed steps.  With "JacobianMaxAge" 4 and
## "NewtonSetupPeriod" 4, 1.1 and 1.2 with "ErrTestFailBias" 10 take 3 to
## 8% less work than 1.3 and 1.3 on all three of these problems.  On
## smooth non-stiff problems at tight tolerances the defaults can hold
## "Adams" at a low order: once neither the step ratio of the current
## order (below 1) nor that of the next (below 1.5) passes its threshold,
## nothing changes again; the harmonic oscillator at "RelTol" 1e-10
## stays at order 5, and 1.2 and 1.2 let it rise to order 8 with about a
## third of the steps.
## @item "ErrTestFailBias"
## After an error-test failure the step is retried at 1/(b*e)^(1/(q+1))
## times its size, b the bias (default 6, from 1 to 100) and e the failed
## step's error over the tolerance; a larger bias retries smaller and
## saves the second failure that often follows the first on stiff
## problems.
## @item "ConvFailReduction"
## The factor by which the step shrinks after a corrector failure (default
## 0.25, in (0, 1)).  With "MaxNonlinIters" 1 and "NonlinConvCoef" 1 a
## rejected step is a corrector failure, so a milder reduction such as
## 0.5 keeps more of the step (on the Arenstorf orbit with "Adams" and
## "Functional", 0.5 with the thresholds 1.2 and 1.3 saves about 10% of
## the evaluations at matched accuracy).
## @item "StepDecreaseThreshold"
## After a successful step, a proposed step-size ratio below this
## threshold shrinks the step at once (default 0: never, the step only
## shrinks after a failed attempt; from 0 to 1; never below "MinStep").
## With 1 the step follows a growing error, as in the close approaches of
## an orbit, instead of failing first and then being cut by a fixed
## factor; with the default thresholds it also keeps the ratios that the
## thresholds compare near 1, so that the order can rise (the harmonic
## oscillator at "RelTol" 1e-10 goes from order 5 to 8 with half the
## evaluations and a smaller error).  With "Adams" and "Functional"
## ("MaxNonlinIters" 1, "NonlinConvCoef" 1, "ConvFailReduction" 0.5,
## thresholds 1.2 and 1.2) it saved 2 to 7% of the evaluations at matched
## accuracy on the Arenstorf orbit, the Kepler orbit (eccentricity 0.6),
## the harmonic oscillator and a damped oscillator.  With "Newton" every
## change of the step may force a set-up of the iteration matrix: on the
## stiff Van der Pol oscillator it halves the failed steps but adds a
## third more set-ups, and it costs work on small stiff problems.
## @item "OrderDecreaseBias"
## The error bias of the step ratio that order q-1 allows (default 6, the
## bias of order q; from 1 to 100): a smaller bias lowers the order more
## readily where the errors of the two orders are alike.  With the options
## above for "Adams" and "Functional" and "StepDecreaseThreshold" 1, 1.5
## saved a further 2 to 8% of the evaluations at matched accuracy on the
## four non-stiff problems named there (8% on the Arenstorf orbit), and 4
## to 5% without the decrease threshold; on small stiff problems with
## "BDF" it changes the work by a few per cent either way.
## @item "NewtonSetupPeriod", "NewtonSetupRate"
## When the "Newton" corrector sets up its iteration matrix again: at
## least every "NewtonSetupPeriod" steps (default 20, at least 1), and
## besides that after failures and when the step size or order has moved
## the matrix's gamma by more than 30%.  After a set-up the convergence
## test assumes the rate "NewtonSetupRate" (default 1, in (0, 1]) until an
## iteration measures one.  Both are for a Jacobian that costs about one
## right-hand side call (a small analytic "JacobianFn"), with
## "NonlinConvCoef" 1: "NewtonSetupRate" 0.1 sends a first correction
## that the test would iterate again to the error test instead, so that
## each attempt costs one iteration, and "NewtonSetupPeriod" 4 with
## "JacobianMaxAge" 4 keeps the iteration matrix at most 3 steps old and
## the Jacobian at most 7, which makes the error estimates sharper and the
## steps fewer.  Against "JacobianMaxAge" 0 and "NonlinConvCoef" 1 alone
## they save 5 to 15% of the right-hand side and Jacobian calls at matched
## accuracy on small stiff problems (the error at a given tolerance can be
## up to about 3 times larger); with a Jacobian that costs many calls, keep
## the defaults.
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
## @item "NonNegative"
## Indices of the components that must stay non-negative, as for
## @code{odeset}: a step whose solution has one of them negative beyond its
## tolerance is retried with a smaller step (counted in the statistics as
## "nnegf"), and one negative within it is set to zero.  The initial values
## of these components must not be negative.  Constraining a component
## that the other, free ones drive below zero makes the steps shrink until
## the solve fails.
## @item "SensDependent"
## Reserved for backward problems.
## @end table
##
## Linear-solver options (Newton iteration only):
## @table @asis
## @item "LinearSolver"
## "Dense" (default), "Band", "Diag" (the diagonal of the Jacobian,
## estimated from one extra right-hand side evaluation per setup; for
## Jacobians dominated by their diagonal), or the Krylov solvers "GMRES",
## "BiCGStab" and "TFQMR".
## @item "JacobianFn"
## The Jacobian df/dy: an N-by-N matrix for "Dense", the band layout for
## "Band", the product J v for the Krylov solvers (see @code{help
## hxg_djac}, @code{help hxg_bjac}, @code{help hxg_jtv}); difference
## quotients are used without it.  "Diag" does not use it.
## @item "JacobianMaxAge"
## The most steps "Dense" and "Band" keep a Jacobian (default 50); 0 makes
## a new one at every set-up of the iteration matrix.  The age is looked
## at only at a set-up, and a Jacobian exactly that many steps old is
## kept: with "NewtonSetupPeriod" 4, an age of 4 makes a new Jacobian at
## every other set-up of the period (a Jacobian then serves up to 7
## steps after it was made), 3 at every one.  Use 0 when the
## Jacobian costs about as much as a right-hand side call, as a small
## analytic "JacobianFn" does: fresh Jacobians save corrector iterations
## and failed steps, and cost little.
## @item "UpperBwidth", "LowerBwidth"
## Half-bandwidths of the band solver.
## @item "GramSchmidtType", "KrylovMaxDim", "PrecType", "PrecSetupFn"
## @itemx "PrecSolveFn", "PrecModule", "UpperBwidthDQ", "LowerBwidthDQ"
## @itemx "GlocalFn", "GcommFn"
## Options of the Krylov solvers and their preconditioners; for the
## user's preconditioner see @code{help hxg_pset}, @code{help hxg_psol}.
## "PrecModule" "BandPre" is the band preconditioner of half-bandwidths
## "UpperBwidth" and "LowerBwidth" built from difference quotients;
## "BBDPre" is the band-block-diagonal one, with the whole problem as one
## block: the Jacobian of the "GlocalFn" g(t, y) (for example the
## right-hand side, or its local part) by difference quotients grouped by
## "UpperBwidthDQ" and "LowerBwidthDQ", of which the band "UpperBwidth",
## "LowerBwidth" is kept; "GcommFn" is called once before each update (see
## @code{help hxg_gloc}, @code{help hxg_gcom}).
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
  if (nargin == 0 && nargout == 0)
    hxg_list_options ("HALYXS options:", hxg_option_table ("integrator", "linear solver"));
    printf ("A count or step size of 0 leaves the choice to the integrator or solver.\n");
    return;
  endif
  ## The module call of hxg_set_options, made here: one interpreted call
  ## less on every set-up.
  persistent mode = hxg_module_mode ("SetOptions");
  options = hxg (mode, {"integrator", "linear solver"}, varargin{:});
  if (iscell (options))
    options = options{1};
  else
    options = hxg_build_options ("HalyxSetOptions", {"integrator", "linear solver"}, varargin{:});
  endif
endfunction

