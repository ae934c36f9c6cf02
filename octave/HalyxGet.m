## -*- texinfo -*-
## @deftypefn  {} {[@var{dky}, @var{status}] =} HalyxGet ("DerivSolution", @var{t}, @var{k})
## @deftypefnx {} {[@var{dkyQ}, @var{status}] =} HalyxGet ("DerivQuadrature", @var{t}, @var{k})
## @deftypefnx {} {[@var{dkyS}, @var{status}] =} HalyxGet ("DerivSensitivity", @var{t}, @var{k})
## @deftypefnx {} {[@var{yS}, @var{status}] =} HalyxGet ("Sensitivity")
## @deftypefnx {} {[@var{ewt}, @var{status}] =} HalyxGet ("ErrorWeights")
## @deftypefnx {} {[@var{data}, @var{status}] =} HalyxGet ("UserData")
## @deftypefnx {} {[@var{data}, @var{status}] =} HalyxGet ("MonitorData")
## @deftypefnx {} {[@var{list}, @var{status}] =} HalyxGet ("CheckPoints")
## Read derived quantities and the current data of the HALYXS problem.
##
## "DerivSolution": the @var{k}-th derivative (k = 0 gives the solution
## itself) at time @var{t} of the polynomial that interpolates the solution
## over the last internal step; @var{t} must lie in that step.
## "DerivQuadrature": the same for the quadratures of @code{HalyxQuadInit}
## (one value per quadrature; k = 1 gives their integrands).
## "DerivSensitivity": the same for the forward sensitivities of
## @code{HalyxSensInit}, an N-by-Ns matrix; "Sensitivity": the
## sensitivities at the time of the last return of @code{Halyx}.
## "ErrorWeights": the weights 1/(RelTol*|y_i| + AbsTol_i) of the error
## norm.  Both are columns with one value per component.  "UserData" and
## "MonitorData": the user data and the monitor data as they are now, after
## the user functions and the monitor replaced them (empty when there is
## none).  "CheckPoints": the checkpoints of the forward pass stored since
## @code{HalyxAdjInit}, a structure array with the fields "t0" and "t1"
## (the interval that starts at the checkpoint), "nstep" (forward steps
## before it), "order" and "step" (method order and step size there), the
## initial checkpoint first and the newest last.  The key is matched without regard to case.  @var{status} is 0
## on success.
##
## Example:
## @example
## count = @@(t, y, d) deal (-y, 0, struct ("calls", d.calls + 1));
## HalyxInit (@{count, 3@}, "BDF", "Newton", 0, 1,
##            HalyxSetOptions ("UserData", struct ("calls", 0)));
## [status, t, y] = Halyx (1);
## dydt = HalyxGet ("DerivSolution", t, 1);      # -y
## d = HalyxGet ("UserData");                    # d.calls: calls of count
## HalyxFree ();
## @end example
## @seealso{Halyx, HalyxGetStats}
## @end deftypefn
function [value, status] = HalyxGet (key, varargin)
  if (nargin < 1 || ! ischar (key))
    hxg_usage ("HalyxGet");
  endif
  ## key, further inputs it takes, what they are
  keys = {"DerivSolution", 2, "needs the time T and the order K"
          "DerivQuadrature", 2, "needs the time T and the order K"
          "DerivSensitivity", 2, "needs the time T and the order K"
          "Sensitivity", 0, "takes no further inputs"
          "ErrorWeights", 0, "takes no further inputs"
          "UserData", 0, "takes no further inputs"
          "MonitorData", 0, "takes no further inputs"
          "CheckPoints", 0, "takes no further inputs"};
  k = find (strcmpi (key, keys(:, 1)));
  if (isempty (k))
    hxg_fail ("HalyxGet", "unknown key '%s'; valid keys are %s", key, strjoin (keys(:, 1), ", "));
  endif
  if (numel (varargin) != keys{k, 2})
    hxg_fail ("HalyxGet", "\"%s\" %s", keys{k, 1}, keys{k, 3});
  endif
  [value, status] = hxg_call ("HalyxGet", "Get", hxg_mode (["Get:" keys{k, 1}]), varargin{:});
endfunction

%!test
%! ## The example: the data that the right-hand side updated is read back.
%! count = @(t, y, d) deal (-y, 0, struct ("calls", d.calls + 1));
%! HalyxInit ({count, 3}, "BDF", "Newton", 0, 1,
%!            HalyxSetOptions ("UserData", struct ("calls", 0)));
%! [status, t, y] = Halyx (1);
%! dydt = HalyxGet ("DerivSolution", t, 1);
%! d = HalyxGet ("UserData");
%! st = HalyxGetStats ();
%! HalyxFree ();
%! assert (dydt, -y, -1e-2);
%! assert (d.calls, st.nfe + st.LSInfo.nfeD);

%!test
%! ## The monitor's data, collected during the solve; none without a monitor.
%! mon = @(call, t, y, yQ, yS, d) setfield (d, "n", d.n + (call == 1));
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1,
%!            HalyxSetOptions ("MonitorFn", {mon, 1}, "MonitorData", struct ("n", 0)));
%! Halyx (1);
%! d = HalyxGet ("monitordata");
%! st = HalyxGetStats ();
%! assert (d.n, st.nst);
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1);
%! assert ({HalyxGet("MonitorData"), HalyxGet("UserData")}, {[], []});
%! HalyxFree ();

%!error <unknown key 'Foo'; valid keys are DerivSolution, DerivQuadrature, DerivSensitivity, Sensitivity, ErrorWeights, UserData, MonitorData, CheckPoints> HalyxGet ("Foo")
%!error <"UserData" takes no further inputs> HalyxGet ("UserData", 1)

%!test
%! ## The sensitivities inside the last step: y' = -p y with dy/dp, at the
%! ## output time and half a step back, and their derivative.
%! HalyxInit (@(t, y) -2 * y, "BDF", "Newton", 0, 1, HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
%! HalyxSensInit (1, @(t, y, yd, yS) -2 * yS - y, 0);
%! [~, t, y, yS] = Halyx (1);
%! st = HalyxGetStats ();
%! tm = t - st.hlast / 2;
%! [s0, status] = HalyxGet ("DerivSensitivity", tm, 0);
%! s1 = HalyxGet ("DerivSensitivity", t, 1);
%! last = HalyxGet ("Sensitivity");
%! HalyxFree ();
%! assert (status, 0);
%! assert (last, yS);
%! assert (s0, -tm * exp (-2 * tm), 1e-6);
%! assert (s1, (2 * t - 1) * exp (-2 * t), 1e-4);
