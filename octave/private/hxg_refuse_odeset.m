## -*- texinfo -*-
## @deftypefn {} {} hxg_refuse_odeset (@var{options}, @var{who})
## Refuse an option structure made by @code{odeset} where @var{who} expects
## HALYXS options, with the HALYXS names of the options it holds.
##
## @code{odeset} always returns all of its fields, so a structure that has
## every one of them is taken for its result.
## @end deftypefn
function hxg_refuse_odeset (options, who)
  ## odeset name, what it is in HALYXS ("" when there is nothing like it).
  persistent table = {
    "RelTol", "\"RelTol\""
    "AbsTol", "\"AbsTol\""
    "InitialStep", "\"InitialStep\""
    "MaxStep", "\"MaxStep\""
    "MaxOrder", "\"MaxOrder\""
    "BDF", "the LMM input \"BDF\""
    "Jacobian", "\"JacobianFn\", called as J = fun (t, y, fy)"
    "Events", "\"RootsFn\" with \"NumRoots\", returning the event values g = fun (t, y)"
    "OutputFcn", "\"MonitorFn\", called as fun (call, t, y, yQ, yS)"
    "NonNegative", "\"NonNegative\""
    "InitialSlope", ""; "JConstant", ""; "JPattern", ""; "MStateDependence", ""
    "Mass", ""; "MassSingular", ""; "MvPattern", ""
    "NormControl", ""; "OutputSel", ""; "Refine", ""; "Stats", ""; "Vectorized", ""
  };
  if (! isstruct (options) || ! isscalar (options) || ! all (isfield (options, table(:, 1))))
    return;
  endif
  given = cellfun (@(name) ! isempty (options.(name)), table(:, 1));
  known = given & ! cellfun (@isempty, table(:, 2));
  msg = "OPTIONS is an odeset structure; HALYXS options are made by HalyxSetOptions";
  if (exist ("hxode") > 0)
    msg = [msg, " (or call hxode, which takes odeset options)"];
  endif
  if (any (known))
    pairs = strcat (table(known, 1), {" -> "}, table(known, 2));
    msg = [msg, sprintf("\nIn HALYXS: %s.", strjoin (pairs, "; "))];
  endif
  if (any (given & ! known))
    msg = [msg, sprintf("\nNo HALYXS counterpart: %s.", strjoin (table(given & ! known, 1), ", "))];
  endif
  hxg_fail (who, "%s", msg);
endfunction
