## -*- texinfo -*-
## @deftypefn {} {@var{status} =} HalyxAdjReInit ()
## Drop the checkpoints of the HALYXS forward problem for a new checkpointed forward pass.
##
## Call it after @code{HalyxReInit} when the forward problem is solved
## again; the backward problems stay defined and are restarted with
## @code{HalyxReInitB}.  @var{status} is 0 on success.
##
## Example: the same gradient from two forward passes.
## @example
## opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1, opts);
## HalyxAdjInit (20, "Polynomial");
## Halyx (1);
## idxB = HalyxInitB (@@(t, y, yB) yB, "BDF", "Newton", 1, 1, opts);
## [~, ~, g1] = HalyxB (0);
## HalyxReInit (0, 2, opts);
## HalyxAdjReInit ();
## Halyx (1);
## HalyxReInitB (idxB, 1, 1, opts);
## [~, ~, g2] = HalyxB (0);                # g1 and g2 are exp (-1)
## HalyxFree ();
## @end example
## @seealso{HalyxAdjInit, HalyxReInitB}
## @end deftypefn
function status = HalyxAdjReInit ()
  if (nargin != 0)
    hxg_usage ("HalyxAdjReInit");
  endif
  status = hxg_call ("HalyxAdjReInit", "AdjReInit");
endfunction

%!test
%! ## The example.
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, opts);
%! HalyxAdjInit (20, "Polynomial");
%! Halyx (1);
%! idxB = HalyxInitB (@(t, y, yB) yB, "BDF", "Newton", 1, 1, opts);
%! [~, ~, g1] = HalyxB (0);
%! HalyxReInit (0, 2, opts);
%! HalyxAdjReInit ();
%! Halyx (1);
%! HalyxReInitB (idxB, 1, 1, opts);
%! [status, t, g2] = HalyxB (0);
%! HalyxFree ();
%! assert ([status, t], [0, 0]);
%! assert ([g1, g2], exp (-1) * [1, 1], 1e-6);
