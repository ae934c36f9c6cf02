## -*- texinfo -*-
## @deftypefn {} {@var{pb} =} hxode_problem (@var{odefun}, @var{tspan}, @var{y0}, @var{options}, @var{params})
## Check the inputs of @code{hxode} and turn them into one problem record:
## the right-hand side and the other user functions with the extra
## parameters bound, the times, the initial state, the method and the
## HALYXS options.
## @end deftypefn
function pb = hxode_problem (odefun, tspan, y0, options, params)
  fh = hxode_handle (odefun, "ODEFUN");
  if (! (isnumeric (tspan) || islogical (tspan)) || ! isreal (tspan) || ! isvector (tspan)
      || numel (tspan) < 2 || ! all (isfinite (tspan)))
    error ("halyxs:hxode", "hxode: TSPAN must be a real vector of at least two finite times");
  endif
  tspan = double (full (tspan(:).'));
  steps = diff (tspan);
  if (! (all (steps > 0) || all (steps < 0)))
    error ("halyxs:hxode", "hxode: TSPAN must be strictly increasing or strictly decreasing");
  endif
  if (! (isnumeric (y0) || islogical (y0)) || ! isreal (y0) || ! isvector (y0)
      || ! all (isfinite (y0)))
    error ("halyxs:hxode", "hxode: Y0 must be a non-empty real vector of finite values");
  endif
  pb.tspan = tspan;
  pb.y0 = double (full (y0(:)));
  pb.params = params;
  pb.odefun = fh;
  ## One output: the solver's own outputs are never taken for a flag.
  rhs = hxode_bind (fh, params);
  pb.rhs = {rhs, 1};
  pb = hxode_options (pb, options);
endfunction
