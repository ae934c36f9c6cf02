## -*- texinfo -*-
## @deftypefn  {} {@var{status} =} HalyxSensReInit (@var{yS0})
## @deftypefnx {} {@var{status} =} HalyxSensReInit (@var{yS0}, @var{fsaopts})
## Restart the forward sensitivities of the current HALYXS problem from new values.
##
## @var{yS0} must be N-by-Ns as for @code{HalyxSensInit}; it becomes the
## sensitivities at the current time of the integration (for a new
## problem, after @code{HalyxReInit}, at its t0).  The sensitivity
## right-hand side stays; @var{fsaopts} (from @code{HalyxSetFSAOptions},
## defaults when omitted) sets the method, parameters and tolerances anew,
## and the counters of "FSAInfo" start again from zero.  It also turns
## sensitivities on again after @code{HalyxSensToggleOff}.  The status is
## as for @code{HalyxSensInit}.
##
## Example:
## @example
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1,
##            HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
## HalyxSensInit (1, @@(t, y, yd, yS) -yS, 1);   # dy/dy0
## [status, t, y, yS] = Halyx (1);
## HalyxReInit (0, 1, HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
## HalyxSensReInit (2);
## [status, t, y, yS] = Halyx (1);   # twice the first yS
## HalyxFree ();
## @end example
## @seealso{HalyxSensInit, HalyxSetFSAOptions, HalyxSensToggleOff, HalyxReInit}
## @end deftypefn
function status = HalyxSensReInit (yS0, fsaopts)
  if (nargin < 1 || nargin > 2)
    hxg_usage ("HalyxSensReInit");
  endif
  if (nargin < 2)
    fsaopts = [];
  endif
  fsaopts = hxg_prepare_options (fsaopts, "HalyxSensReInit", @HalyxSetFSAOptions, {"sensitivity"});
  yS0 = hxg_sens_values (yS0, "HalyxSensReInit");
  status = hxg_call ("HalyxSensReInit", "SensReInit", yS0, fsaopts);
endfunction

%!test
%! ## The example: dy/dy0 = exp (-t), scaled by the new initial value.
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, opts);
%! HalyxSensInit (1, @(t, y, yd, yS) -yS, 1);
%! [~, ~, ~, yS1] = Halyx (1);
%! HalyxReInit (0, 1, opts);
%! HalyxSensReInit (2);
%! [status, t, y, yS2] = Halyx (1);
%! HalyxFree ();
%! assert (status, 0);
%! assert (yS1, exp (-1), 1e-6);
%! assert (yS2, 2 * yS1, 1e-6);
