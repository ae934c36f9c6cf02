## -*- texinfo -*-
## @deftypefn {} {@var{opts} =} hxg_problem_options (@var{options}, @var{who}, @var{t0}, @var{y0})
## The option structure of a set-up by @var{who} ("HalyxInit" or
## "HalyxReInit") with initial values @var{t0}, @var{y0}, completed and
## checked as far as the front end can: an @code{odeset} structure is
## refused with the HALYXS names of its options, a constant Jacobian must
## have the shape of the linear solver, a monitor that takes no data must
## not be given any (and its results are then not data), and "RootsFn"
## without "NumRoots" is called once at @var{t0} to count the event
## functions.
## @end deftypefn
function opts = hxg_problem_options (options, who, t0, y0)
  ## Every odeset structure has "Mass"; the refusal looks at no other.
  if (isstruct (options) && isfield (options, "Mass"))
    hxg_refuse_odeset (options, who);
  endif
  try
    opts = hxg_prepare_options (options, who);
  catch err
    rethrow (hxg_identified (err, who));
  end_try_catch
  check_constant_jacobian (opts, who, numel (y0));
  opts = check_monitor (opts, who);
  if (! isempty (opts.RootsFn) && isempty (opts.NumRoots))
    opts.NumRoots = count_roots (opts, who, t0, y0);
  endif
endfunction

## Errors of the option builder carry the identifier of the function they
## name, or of the caller.
function err = hxg_identified (err, who)
  if (isempty (err.identifier))
    name = regexp (err.message, '^(Halyx\w*): ', "tokens", "once");
    if (! isempty (name))
      who = name{1};
    endif
    err = struct ("message", err.message, "identifier", ["halyxs:" who], "stack", err.stack);
  endif
endfunction

function check_constant_jacobian (opts, who, n)
  jac = opts.JacobianFn;
  if (! iscell (jac) || jac{3} != 0)
    return;
  endif
  J = jac{1} ();
  solver = opts.LinearSolver;
  if (isempty (solver) && strcmp (who, "HalyxInit"))
    solver = "Dense";
  endif
  if (strcmp (solver, "Dense"))
    want = [n, n];
  elseif (strcmp (solver, "Band") && all (cellfun (@(w) isnumeric (w) && isscalar (w),
                                                  {opts.UpperBwidth, opts.LowerBwidth})))
    want = [opts.UpperBwidth + opts.LowerBwidth + 1, n];
  else
    return;
  endif
  if (! isequal (size (J), want))
    hxg_fail (who, "JacobianFn given as a matrix must be %d-by-%d for the %s solver; it is %d-by-%d",
              want, solver, size (J));
  endif
endfunction

function opts = check_monitor (opts, who)
  mon = opts.MonitorFn;
  if (! iscell (mon) || mon{3} < 0)
    return;
  endif
  if (! isempty (opts.MonitorData))
    hxg_fail (who, "MonitorFn takes %d input(s), but \"MonitorData\" is given: it would be called as new_data = fun (call, t, y, yQ, yS, data)",
              mon{3});
  endif
  mon{2} = 0;
  opts.MonitorFn = mon;
endfunction

## The number of event functions: the length of the root function's value
## at (t0, y0), called as the module calls it.
function n = count_roots (opts, who, t0, y0)
  fn = opts.RootsFn;
  data = opts.UserData;
  if (isempty (data) && strcmp (who, "HalyxReInit"))
    data = hxg_call (who, "Get", hxg_mode ("Get:UserData"));
  endif
  args = {t0, y0};
  if (! isempty (data))
    args{end+1} = data;
  endif
  if (fn{3} >= 0)
    args = args(1:min (end, fn{3}));
  endif
  g = fn{1} (args{:});
  if (! (isnumeric (g) || islogical (g)) || isempty (g))
    hxg_fail (who, "RootsFn returned no numeric values at t0, so the number of event functions is unknown; give \"NumRoots\"");
  endif
  n = numel (g);
endfunction
