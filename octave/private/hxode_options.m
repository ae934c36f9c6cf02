## -*- texinfo -*-
## @deftypefn {} {@var{pb} =} hxode_options (@var{pb}, @var{options})
## Read an @code{odeset} structure into the problem record @var{pb}: the
## method, the HALYXS option structure and the settings that @code{hxode}
## handles itself.  Every field is looked up in one table; a field that is
## set and that the table refuses, or does not know, is an error.
## @end deftypefn
function pb = hxode_options (pb, options)
  if (isempty (options))
    options = struct ();
  elseif (! isstruct (options) || ! isscalar (options))
    error ("halyxs:hxode", "hxode: OPTIONS must be a structure from odeset");
  endif
  table = option_table ();
  given = struct ();
  for [value, field] = options
    if (isempty (value))
      continue;
    endif
    k = find (strcmpi (field, table(:, 1)));
    if (isempty (k))
      error ("halyxs:hxode", "hxode: unknown option \"%s\"", field);
    endif
    name = table{k, 1};
    switch (table{k, 2})
      case "not yet"
        error ("halyxs:hxode", "hxode: option \"%s\" is not supported yet", name);
      case "not applicable"
        error ("halyxs:hxode", "hxode: option \"%s\" does not apply to this solver (no mass matrix, norm control or initial slope)", name);
      case "unused"
        warning ("hxode:unused-option", "hxode: option \"%s\" is not used by this solver", name);
      otherwise
        given.(name) = value;
    endswitch
  endfor
  pb = settings (pb, given);
endfunction

## Name, and what hxode does with it: "halyxs" passes it on unchanged,
## "read" handles it here, the others refuse or warn.
function table = option_table ()
  table = {"RelTol", "halyxs"; "AbsTol", "halyxs"; "InitialStep", "halyxs";
           "MaxStep", "halyxs"; "MaxOrder", "halyxs";
           "Jacobian", "read"; "JPattern", "read"; "Events", "read";
           "OutputFcn", "read"; "OutputSel", "read"; "Refine", "read";
           "Stats", "read"; "BDF", "read"; "Method", "read"; "Progress", "read";
           "MaxNumSteps", "read"; "Sensitivity", "read"; "SensParams", "read";
           "SensFcn", "read"; "SensInit", "read";
           "NonNegative", "halyxs";
           "Mass", "not applicable"; "MStateDependence", "not applicable";
           "MvPattern", "not applicable"; "MassSingular", "not applicable";
           "InitialSlope", "not applicable"; "NormControl", "not applicable";
           "Vectorized", "unused"; "JConstant", "unused"};
endfunction

function pb = settings (pb, given)
  n = numel (pb.y0);
  halyxs = robust_limits ();
  table = option_table ();
  for name = table(strcmp (table(:, 2), "halyxs"), 1).'
    if (isfield (given, name{1}))
      halyxs(end+1:end+2) = {name{1}, given.(name{1})};
    endif
  endfor
  if (isfield (given, "InitialStep"))
    ## ode45 takes the size of the first step; the integrator a signed step.
    h0 = given.InitialStep;
    if (! isnumeric (h0) || ! isreal (h0) || ! isscalar (h0) || ! (h0 > 0))
      error ("halyxs:hxode", "hxode: \"InitialStep\" must be a positive scalar");
    endif
    ## A step that rounds away would return t0 twice.
    h0 = sign (pb.tspan(end) - pb.tspan(1)) * h0;
    if (pb.tspan(1) + h0 == pb.tspan(1))
      error ("halyxs:hxode", "hxode: \"InitialStep\" %g is too small to move from t0 = %g",
             abs (h0), pb.tspan(1));
    endif
    halyxs{find (strcmp (halyxs, "InitialStep")) + 1} = h0;
  endif
  pb.lmm = method (given);
  if (strcmp (pb.lmm, "BDF"))
    pb.nls = "Newton";
    [pb.jacobian, solver] = hxode_jacobian (given, n, pb.params);
    halyxs = [halyxs, solver];
  else
    pb.nls = "Functional";
    if (isfield (given, "Jacobian") || isfield (given, "JPattern"))
      warning ("hxode:unused-option",
               "hxode: \"Jacobian\" and \"JPattern\" are not used by the Adams method");
    endif
  endif
  [pb, sens] = hxode_sensitivity (pb, given);
  pb.halyxs = HalyxSetOptions (halyxs{:}, sens{:});
  pb.events = optional_function (given, "Events", pb.params);
  pb.output = optional_function (given, "OutputFcn", pb.params);
  pb.outsel = output_selection (given, n);
  ## Each step's points are made at once: a bound keeps them in memory.
  pb.refine = positive_integer (given, "Refine", 1, 1000);
  pb.max_steps = positive_integer (given, "MaxNumSteps", 1e6, Inf);
  pb.stats = on_off (given, "Stats", false);
  pb.progress = on_off (given, "Progress", false);
endfunction

## hxode's own limit on the failed error tests of one step, above the
## integrator's 7 (which stays for Halyx users), closer to lsode, which
## keeps shrinking a step that fails its error test until the step reaches
## its smallest size.  On the pyrolysis problem E5, with components of size
## 1e-20 and absolute tolerances of 1.7e-24, a step near t = 5e4 fails the
## error test more than 7 times before a smaller one passes (15 suffice):
## with 7 the solve stops there, where lsode goes on to t = 1e13.
function halyxs = robust_limits ()
  halyxs = {"MaxErrTestFails", 20};
endfunction

function lmm = method (given)
  lmm = "BDF";
  if (isfield (given, "BDF") && ! on_off (given, "BDF", true))
    lmm = "Adams";
  endif
  if (isfield (given, "Method"))
    m = given.Method;
    if (! ischar (m) || ! any (strcmpi (m, {"Adams", "BDF"})))
      error ("halyxs:hxode", "hxode: \"Method\" must be \"Adams\" or \"BDF\"");
    endif
    if (isfield (given, "BDF") && ! strcmpi (m, lmm))
      error ("halyxs:hxode", "hxode: \"Method\" \"%s\" contradicts \"BDF\" \"%s\"", m, given.BDF);
    endif
    lmm = {"BDF", "Adams"}{1 + strcmpi (m, "Adams")};
  endif
endfunction

function f = optional_function (given, name, params)
  f = [];
  if (isfield (given, name))
    fh = hxode_handle (given.(name), sprintf ("option \"%s\"", name));
    f = fh;
    if (! isempty (params))
      f = @(varargin) fh(varargin{:}, params{:});
    endif
  endif
endfunction

function sel = output_selection (given, n)
  sel = read_field (given, "OutputSel", 1:n,
                    @(v) isnumeric (v) && isvector (v) && ! any (v != fix (v)) ...
                         && ! any (v < 1 | v > n),
                    sprintf ("hold component indices between 1 and %d", n),
                    @(v) double (v(:).'));
endfunction

function v = positive_integer (given, name, default, most)
  must = "be a positive integer";
  if (most < Inf)
    must = sprintf ("be a positive integer of at most %d", most);
  endif
  v = read_field (given, name, default,
                  @(v) isnumeric (v) && isscalar (v) && isreal (v) && isfinite (v) ...
                       && v == fix (v) && ! (v < 1) && ! (v > most),
                  must, @double);
endfunction

function tf = on_off (given, name, default)
  tf = read_field (given, name, default,
                   @(v) ischar (v) && any (strcmpi (v, {"on", "off"})),
                   "be \"on\" or \"off\"", @(v) strcmpi (v, "on"));
endfunction

## The field NAME of GIVEN through CONVERT, or DEFAULT as it is when the
## field is absent; a value that VALID refuses is an error saying what it
## MUST be.
function v = read_field (given, name, default, valid, must, convert)
  v = default;
  if (isfield (given, name))
    v = given.(name);
    if (! valid (v))
      error ("halyxs:hxode", "hxode: \"%s\" must %s", name, must);
    endif
    v = convert (v);
  endif
endfunction
