## -*- texinfo -*-
## @deftypefn  {} {@var{status} =} HalyxReInitB (@var{idxB}, @var{tB0}, @var{yB0})
## @deftypefnx {} {@var{status} =} HalyxReInitB (@var{idxB}, @var{tB0}, @var{yB0}, @var{optionsB})
## Restart the HALYXS backward problem @var{idxB} with new final values.
##
## The problem keeps its function, method and iteration; @var{yB0} must
## have the length of the first initialization.  @var{optionsB} is a
## structure from @code{HalyxSetOptions} (defaults when omitted).
## @var{status} is 0 on success.
##
## Example: the gradients of y(1) and of y(1)/2 from one forward pass.
## @example
## opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1, opts);
## HalyxAdjInit (20, "Hermite");
## Halyx (1);
## idxB = HalyxInitB (@@(t, y, yB) yB, "BDF", "Newton", 1, 1, opts);
## [~, ~, g1] = HalyxB (0);                # exp (-1)
## HalyxReInitB (idxB, 1, 0.5, opts);
## [~, ~, g2] = HalyxB (0);                # exp (-1) / 2
## HalyxFree ();
## @end example
## @seealso{HalyxInitB, HalyxAdjReInit, HalyxB}
## @end deftypefn
function status = HalyxReInitB (idxB, tB0, yB0, optionsB)
  if (nargin < 3 || nargin > 4)
    hxg_usage ("HalyxReInitB");
  endif
  if (nargin < 4)
    optionsB = [];
  endif
  [tB0, yB0] = hxg_initial_values (tB0, yB0, "HalyxReInitB");
  optionsB = hxg_prepare_options (optionsB, "HalyxReInitB");
  status = hxg_call ("HalyxReInitB", "ReInitB", idxB, tB0, yB0, optionsB);
endfunction

%!test
%! ## The example.
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, opts);
%! HalyxAdjInit (20, "Hermite");
%! Halyx (1);
%! idxB = HalyxInitB (@(t, y, yB) yB, "BDF", "Newton", 1, 1, opts);
%! [~, ~, g1] = HalyxB (0);
%! status = HalyxReInitB (idxB, 1, 0.5, opts);
%! [~, ~, g2] = HalyxB (0);
%! HalyxFree ();
%! assert (status, 0);
%! assert ([g1, g2], exp (-1) * [1, 0.5], 1e-6);
