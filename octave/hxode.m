## -*- texinfo -*-
## @deftypefn  {} {[@var{t}, @var{y}] =} hxode (@var{odefun}, @var{tspan}, @var{y0})
## @deftypefnx {} {[@var{t}, @var{y}] =} hxode (@var{odefun}, @var{tspan}, @var{y0}, @var{options})
## @deftypefnx {} {[@var{t}, @var{y}] =} hxode (@var{odefun}, @var{tspan}, @var{y0}, @var{options}, @var{par1}, @dots{})
## @deftypefnx {} {[@var{t}, @var{y}, @var{te}, @var{ye}, @var{ie}] =} hxode (@dots{})
## @deftypefnx {} {@var{sol} =} hxode (@dots{})
## @deftypefnx {} {@var{yi} =} hxode (@var{sol}, @var{ti})
## Solve an initial-value problem y' = f(t, y) with HALYXS, called as @code{ode45}.
##
## @var{odefun} is a function handle or name called as
## @code{dydt = odefun (t, y, par1, @dots{})}.  With two elements,
## @var{tspan} = [t0, tf] returns every internal step (and "Refine" - 1
## interpolated points inside each); with more, exactly those times, which
## must be monotonic.  @var{y0} is the initial state.  @var{options} is a
## structure from @code{odeset}.  Extra inputs @var{par1}, @dots{} are
## passed to @var{odefun} and to the "Jacobian", "Events" and "OutputFcn"
## functions as @code{ode45} does.
##
## @var{t} is a column of times and @var{y} has one row per time.  With
## "Events", @var{te}, @var{ye} and @var{ie} hold the times, states (one row
## each) and indices of the events found.  @var{sol} is a structure with
## @code{x} (a row of times), @code{y} (one column per time), @code{xe},
## @code{ye}, @code{ie}, @code{solver} ("hxode"), @code{stats} and the
## stored dense output: @code{hxode (@var{sol}, @var{ti})} evaluates the
## solution at any times @var{ti} of the solved interval, one column each.
##
## The method is BDF with Newton iteration (for stiff problems) unless the
## option "Method" is "Adams" (Adams with functional iteration, for
## non-stiff problems) or "BDF" is "off".  Options read:
## @table @asis
## @item "RelTol", "AbsTol"
## Tolerances (defaults 1e-3 and 1e-6; AbsTol a scalar or one per component).
## @item "InitialStep", "MaxStep", "MaxOrder"
## First step, largest step, largest order (BDF 5, Adams 12).
## @item "Jacobian"
## A function @code{J = jac (t, y, par1, @dots{})} or a constant matrix;
## difference quotients are used without it.
## @item "JPattern"
## The sparsity pattern of the Jacobian; a banded pattern selects the band
## solver with the bandwidths found in it.
## @item "Events"
## A function @code{[value, isterminal, direction] = events (t, y, @dots{})}:
## a zero of @code{value(i)} crossed in @code{direction(i)} (1 rising, -1
## falling, 0 both) is an event, located by the integrator's rootfinding;
## a terminal event ends the solve at the event.
## @item "OutputFcn", "OutputSel"
## A function called as @code{stop = fcn (tspan, y0, "init")}, then
## @code{stop = fcn (t, y, "")} for every output (components "OutputSel"),
## then @code{fcn ([], [], "done")}; the solve ends when it returns true.
## @item "Refine"
## Points per step with a two-element @var{tspan} (default 1, at most 1000).
## @item "Stats"
## "on" prints the counters.
## @item "Method", "BDF"
## "Adams" or "BDF"; "BDF" "off" is "Adams".
## @item "Progress"
## "on" shows the fraction of the interval done, the elapsed time, the steps
## and the step size on the terminal during the solve, a few times a second.
## @item "NonNegative"
## Indices of components kept non-negative during the integration: a step
## whose solution goes below zero there beyond the tolerance is retried
## smaller (see "NonNegative" in @code{HalyxSetOptions}).
## @item "MaxNumSteps"
## Most internal steps (default 1e6): of the whole solve, or between two
## requested times when nothing but the requested times is asked for.
## A step may fail the error test 20 times before the solve stops (the
## integrator's "MaxErrTestFails" is 7 unless set).
## @item "Sensitivity"
## "on" also computes the sensitivities dy/dp with respect to the
## parameter vector p = @var{par1}, the first extra input, which must then
## be a real vector; they come back in @code{@var{sol}.yS}, an
## N-by-Ns-by-numel (@var{sol}.x) array, @code{@var{sol}.yS(:, i, k)}
## holding dy/dp(j) at @code{@var{sol}.x(k)} for the i-th index j of
## "SensParams".  Only @code{sol = hxode (@dots{})} returns them.
## @item "SensParams"
## The indices of p to take (default all of them).
## @item "SensFcn"
## A function @code{ySd = fS (t, y, yS, par1, @dots{})} returning the
## N-by-Ns matrix df/dy * yS + df/dp of the sensitivity equations; without
## it they are formed by difference quotients of @var{odefun} in p, scaled
## by |p| (the module perturbs p, so @var{odefun} must take it from its
## third input).
## @item "SensInit"
## dy0/dp, the N-by-Ns sensitivities at t0 (default zeros).
## @end table
## "Mass", "MStateDependence", "MvPattern", "MassSingular",
## "InitialSlope" and "NormControl" do not apply to this solver and give an
## error.  @code{odeset} warns about the fields it does not know ("Method",
## "Progress", "MaxNumSteps" and the sensitivity options): set those on the
## structure, e.g. @code{opts.Sensitivity = "on"}.
## "Vectorized" is not used and gives a warning.
##
## @code{hxode} uses the HALYXS module's one problem: a problem set up with
## @code{HalyxInit} is released by it, and its user functions cannot call
## @code{hxode} or the front-end functions.
##
## Example:
## @example
## opts = odeset ("RelTol", 1e-6, "AbsTol", 1e-10);
## [t, y] = hxode (@@(t, y) [y(2); 1e3*(1 - y(1)^2)*y(2) - y(1)], [0 3000], [2 0], opts);
## semilogy (t, abs (y(:,1)));
## @end example
##
## Sensitivities of y' = -k y with respect to k, against -t exp (-k t):
## @example
## opts = odeset ("RelTol", 1e-8, "AbsTol", 1e-10);
## opts.Sensitivity = "on";
## sol = hxode (@@(t, y, k) -k * y, [0 1], 1, opts, 2);
## dydk = squeeze (sol.yS);     # close to -sol.x .* exp (-2 * sol.x)
## @end example
## @seealso{odeset, ode45, HalyxInit, HalyxSensInit}
## @end deftypefn
function varargout = hxode (odefun, tspan, y0, options, varargin)
  if (nargin == 2 && isstruct (odefun))
    if (nargout > 1)
      error ("halyxs:hxode", "hxode: evaluating a solution structure gives one output");
    endif
    varargout{1} = hxode_deval (odefun, tspan);
    return;
  endif
  if (nargin < 3)
    print_usage ();
  endif
  if (nargout > 5)
    error ("halyxs:hxode", "hxode: at most 5 outputs [t, y, te, ye, ie]");
  endif
  if (nargin < 4)
    options = [];
  endif
  ## The module holds one problem; a solve started from one of this solve's
  ## own output functions would release it under the running loop.
  persistent busy = false;
  if (busy)
    error ("halyxs:hxode", "hxode: hxode cannot be called from the user functions of a running hxode");
  endif
  try
    pb = hxode_problem (odefun, tspan, y0, options, varargin);
    if (! isempty (pb.sens) && nargout > 1)
      error ("halyxs:hxode", "hxode: sensitivities are returned in the solution structure: sol = hxode (...)");
    endif
    pb.want_dense = (nargout <= 1);
    busy = true;
    unwind_protect
      res = hxode_solve (pb);
    unwind_protect_cleanup
      busy = false;
    end_unwind_protect
  catch err
    own_error (err);
  end_try_catch
  if (pb.stats)
    hxode_print_stats (res.stats);
  endif
  if (nargout <= 1)
    varargout{1} = hxode_solution (res);
  else
    varargout = {res.t(:), res.y.', res.te(:), res.ye.', res.ie(:)};
    varargout = varargout(1:nargout);
  endif
endfunction

## A report of the front end or the module met on the way is the caller's
## error of hxode, with that identifier; errors of the user's functions
## pass unchanged.
function own_error (err)
  id = err.identifier;
  if (strncmp (id, "halyxs:", 7) && ! strcmp (id, "halyxs:hxode"))
    error (struct ("message", ["hxode: " err.message], "identifier", "halyxs:hxode",
                   "stack", err.stack));
  endif
  rethrow (err);
endfunction

%!demo
%! ## Van der Pol with mu = 1000, stiff: the solver takes a few hundred steps.
%! opts = odeset ("RelTol", 1e-6, "AbsTol", 1e-8);
%! [t, y] = hxode (@(t, y) [y(2); 1e3*(1 - y(1)^2)*y(2) - y(1)], [0 3000], [2 0], opts);
%! plot (t, y(:,1));

%!test
%! ## Every internal step comes back as a row, ending at tf.
%! [t, y] = hxode (@(t, y) -y, [0 2], [1 2], odeset ("RelTol", 1e-8, "AbsTol", 1e-10));
%! assert (columns (t), 1);
%! assert (size (y), [numel(t), 2]);
%! assert (t([1 end]), [0; 2]);
%! assert (y, exp (-t) * [1 2], 1e-6);

%!test
%! ## The requested times exactly, with the extra parameter passed on.
%! [t, y] = hxode (@(t, y, k) -k*y, [0 0.5 1], 1, odeset ("RelTol", 1e-9, "AbsTol", 1e-12), 3);
%! assert (t, [0; 0.5; 1]);
%! assert (y, exp (-3*t), 1e-7);

