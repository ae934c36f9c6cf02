## -*- texinfo -*-
## @deftypefn {} {[@var{pb}, @var{halyxs}] =} hxode_sensitivity (@var{pb}, @var{given})
## Read the sensitivity options of @code{hxode} from the fields @var{given}:
## dy/dp for the parameter vector p, the first extra input after the
## options, for the elements "SensParams" of it (default all), by the
## user's "SensFcn" or else by the module's difference quotients, from
## "SensInit" at t0 (default zeros).
##
## Sets @var{pb}.sens (empty when off, otherwise the inputs of
## @code{HalyxSensInit}) and returns the HALYXS options they need.  For
## the difference quotients the module perturbs the field "p" of the user
## data, so the right-hand side is bound to read p from there; the other
## user functions keep the parameters as given.
## @end deftypefn
function [pb, halyxs] = hxode_sensitivity (pb, given)
  pb.sens = [];
  halyxs = {};
  names = {"SensParams", "SensFcn", "SensInit"};
  if (! (isfield (given, "Sensitivity") && on_off (given.Sensitivity)))
    k = find (isfield (given, names), 1);
    if (! isempty (k))
      error ("halyxs:hxode", "hxode: \"%s\" needs \"Sensitivity\" \"on\"", names{k});
    endif
    return;
  endif
  p = parameters (pb.params);
  list = read_list (given, numel (p));
  n = numel (pb.y0);
  ns = numel (list);
  yS0 = initial_sensitivities (given, n, ns);
  fsa = {"ParamList", list};
  if (isfield (given, "SensFcn"))
    user = hxode_handle (given.SensFcn, "option \"SensFcn\"");
    params = pb.params;
    fS = {@(t, y, yd, yS, varargin) user(t, y, yS, params{:}), 1};
  else
    ## The module perturbs p(list) by steps sized by these scales.
    scales = abs (p(list));
    scales(scales == 0) = 1;
    fsa(end+1:end+4) = {"ParamField", "p", "ParamScales", scales};
    fh = pb.odefun;
    rest = pb.params(2:end);
    shape = size (p);
    pb.rhs = {@(t, y, d) fh(t, y, reshape (d.p, shape), rest{:}), 1};
    halyxs = {"UserData", struct("p", p(:))};
    fS = [];
  endif
  pb.sens = struct ("ns", ns, "fS", {fS}, "yS0", yS0, "fsaopts", HalyxSetFSAOptions (fsa{:}));
endfunction

function tf = on_off (v)
  if (! ischar (v) || ! any (strcmpi (v, {"on", "off"})))
    error ("halyxs:hxode", "hxode: \"Sensitivity\" must be \"on\" or \"off\"");
  endif
  tf = strcmpi (v, "on");
endfunction

function p = parameters (params)
  if (isempty (params) || ! isnumeric (params{1}) || ! isreal (params{1})
      || isempty (params{1}) || ! isvector (params{1}) || ! all (isfinite (params{1})))
    error ("halyxs:hxode", "hxode: \"Sensitivity\" takes dy/dp for the first input after OPTIONS, which must be a real vector p of finite values");
  endif
  p = double (full (params{1}));
endfunction

function list = read_list (given, np)
  list = 1:np;
  if (isfield (given, "SensParams"))
    list = given.SensParams;
    if (! isnumeric (list) || ! isreal (list) || isempty (list) || ! isvector (list)
        || any (list != fix (list)) || any (list < 1 | list > np)
        || numel (unique (list)) != numel (list))
      error ("halyxs:hxode", "hxode: \"SensParams\" must hold distinct indices of p between 1 and %d", np);
    endif
    list = double (list(:).');
  endif
endfunction

function yS0 = initial_sensitivities (given, n, ns)
  yS0 = zeros (n, ns);
  if (isfield (given, "SensInit"))
    yS0 = given.SensInit;
    if (! isnumeric (yS0) || ! isreal (yS0) || ! isequal (size (yS0), [n, ns])
        || ! all (isfinite (yS0(:))))
      error ("halyxs:hxode", "hxode: \"SensInit\" must be a real %d-by-%d matrix of finite values", n, ns);
    endif
    yS0 = double (full (yS0));
  endif
endfunction
