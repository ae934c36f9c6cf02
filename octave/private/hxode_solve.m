## -*- texinfo -*-
## @deftypefn {} {@var{res} =} hxode_solve (@var{pb})
## Integrate the problem record of @code{hxode_problem} from tspan(1) to
## tspan(end) one internal step at a time, and collect the outputs, the
## events, the dense output (when asked for) and the counters.
##
## The stop time keeps every step inside the interval; the integrator's
## rootfinding returns each event before the step that holds it is
## reported, so outputs up to an event are interpolated from that step.
## @end deftypefn
function res = hxode_solve (pb)
  t0 = pb.tspan(1);
  opts = pb.halyxs;
  opts.StopTime = pb.tspan(end);
  if (! isempty (pb.events))
    opts.NumRoots = event_count (pb.events, t0, pb.y0);
    ## (the module adds the user data that sensitivities by difference
    ## quotients need)
    opts.RootsFn = {@(t, y, varargin) event_values (pb.events, t, y), 1};
  endif
  if (! isempty (pb.output))
    pb.output (pb.tspan, pb.y0(pb.outsel), "init");
  endif
  ## Requested times with nothing to do between them: the integrator
  ## interpolates them itself, without a call back here at every step.
  ## The module's monitor then shows the progress, and its final call at
  ## the release clears the display, also after a failure.
  direct = (numel (pb.tspan) > 2 && isempty (pb.events) && isempty (pb.output)
            && ! pb.want_dense && isempty (pb.sens));
  if (direct)
    opts.MaxNumSteps = pb.max_steps;
    if (pb.progress)
      opts.MonitorFn = {@hxode_progress, 1};
      opts.MonitorData = hxode_progress ("start", t0, pb.tspan(end));
    endif
  endif
  ## Released also when the set-up fails: a failed HalyxInit leaves a
  ## registry without a problem behind.
  unwind_protect
    HalyxInit (pb.rhs, pb.lmm, pb.nls, t0, pb.y0, opts);
    if (! isempty (pb.sens))
      HalyxSensInit (pb.sens.ns, pb.sens.fS, pb.sens.yS0, pb.sens.fsaopts);
    endif
    if (direct)
      res = requested_times (pb);
    else
      res = march (pb);
    endif
    res.stats = HalyxGetStats ();
  unwind_protect_cleanup
    HalyxFree ();
  end_unwind_protect
  if (! isempty (pb.output))
    pb.output ([], [], "done");
  endif
  res.lmm = pb.lmm;
endfunction

## The number of event functions, with the flags checked once at the start
## rather than at the first event.
function nev = event_count (events, t0, y0)
  try
    [g, isterminal, direction] = events (t0, y0);
  catch err
    ## Octave's report of a function with fewer outputs names no one.
    few = '^(element number [23] undefined in return list|invalid number of output arguments|value on right hand side of assignment is undefined|[^:]*: function called with too many outputs)';
    if (isempty (regexp (err.message, few, "once")))
      rethrow (err);
    endif
    error ("halyxs:hxode", "hxode: the \"Events\" function must return [value, isterminal, direction]: %s",
           err.message);
  end_try_catch
  nev = numel (g);
  hxode_event_flags (isterminal, nev, "isterminal");
  hxode_event_flags (direction, nev, "direction");
endfunction

## Asked for all three outputs, as ode45 does, so that a function built on
## deal works too.
function g = event_values (events, t, y)
  [g, ~, ~] = events (t, y);
  g = g(:);
endfunction

## One call per requested time: with a stop time the integrator takes one
## output time per call.
function res = requested_times (pb)
  n = numel (pb.y0);
  y = [pb.y0, zeros(n, numel (pb.tspan) - 1)];
  ## The times are checked already: the module is called without the
  ## front end's checks.
  for k = 2:numel (pb.tspan)
    [~, ~, y(:, k)] = hxg_call ("Halyx", "Solve", pb.tspan(k), "Normal");
  endfor
  res = struct ("t", pb.tspan, "y", y, "te", zeros (1, 0), "ye", zeros (n, 0),
                "ie", zeros (1, 0), "dense", [], "yS", []);
endfunction

## The step loop.  The output buffers live here and grow by doubling, so
## that a long solve does not copy them at every step.  The module calls no
## monitor in one-step mode, so the loop drives the progress display itself
## and clears it also when the solve fails.
function res = march (pb)
  progress = [];
  if (pb.progress)
    progress = hxode_progress ("start", pb.tspan(1), pb.tspan(end));
  endif
  n = numel (pb.y0);
  tf = pb.tspan(end);
  T = [pb.tspan(1), zeros(1, 63)];
  ## With sensitivities, their columns N-by-Ns go below the state.
  y0 = pb.y0;
  if (! isempty (pb.sens))
    y0 = [y0; pb.sens.yS0(:)];
  endif
  Y = [y0, zeros(rows (y0), 63)];
  m = 1;
  at = struct ("next", 2, "tprev", pb.tspan(1));
  ev = struct ("te", zeros (1, 0), "ye", zeros (n, 0), "ie", zeros (1, 0));
  dense = struct ("t", pb.tspan(1), "D", {{}});
  steps = 0;
  tlast = pb.tspan(1);
  stop = false;
  ## With nothing to do after each step but to keep it, the module takes
  ## the steps up to the next root or the end in one call.
  batched = (numel (pb.tspan) == 2 && isempty (pb.output) && isempty (progress)
             && isempty (pb.sens));
  frac = double (1:pb.refine - 1) / pb.refine;
  unwind_protect
    while (! stop)
      if (batched)
        [status, tn, yn, tk, yk, nst, td, qd, D] = hxg_call ("Halyx", "Steps", tf,
                                                             pb.max_steps - steps, frac,
                                                             at.tprev, double (pb.want_dense), dense.t(end));
        [T, Y, m] = append_outputs (T, Y, m, tk, yk);
        dense = append_dense (dense, td, qd, D);
        if (nst > 0)
          at.tprev = tk(end);
          steps += nst - (status != 2);
        endif
      else
        ## (with sensitivities the module wants their output too)
        out = cell (1, 3 + ! isempty (pb.sens));
        [out{:}] = Halyx (tf, "OneStep");
        [status, tn, yn] = out{1:3};
        if (pb.want_dense)
          dense = record_step (dense);
        endif
      endif
      terminal = false;
      if (status == 2)
        [ev, terminal] = hxode_events (pb.events, ev, tn, yn);
      endif
      if (! batched || status == 2)
        [tk, yk, at] = return_outputs (pb, at, status, terminal, tn, yn);
        [T, Y, m] = append_outputs (T, Y, m, tk, with_sensitivities (pb.sens, tk, yk));
      endif
      stop = call_output (pb, tk, yk) || terminal || status == 1 || tn == tf;
      if (status != 2)
        steps++;
        if (! isempty (progress) && time () >= progress.due)
          progress = hxode_progress ("show", tn, tn - tlast, steps, progress);
        endif
        tlast = tn;
      endif
      if (! stop && steps >= pb.max_steps)
        error ("halyxs:hxode", "hxode: %d steps taken before t = %g (\"MaxNumSteps\")", steps, tf);
      endif
    endwhile
  unwind_protect_cleanup
    if (! isempty (progress))
      hxode_progress ("end", progress);
    endif
  end_unwind_protect
  res = struct ("t", T(1:m), "y", Y(1:n, 1:m), "te", ev.te, "ye", ev.ye, "ie", ev.ie,
                "dense", dense, "yS", []);
  if (! isempty (pb.sens))
    res.yS = reshape (Y(n+1:end, 1:m), n, pb.sens.ns, m);
  endif
endfunction

## The outputs YK at the times TK with the sensitivities there below them.
function yk = with_sensitivities (sens, tk, yk)
  if (isempty (sens) || isempty (tk))
    return;
  endif
  n = rows (yk);
  yk(end+1:end+n*sens.ns, :) = 0;
  for j = 1:numel (tk)
    yS = HalyxGet ("DerivSensitivity", tk(j), 0);
    yk(n+1:end, j) = yS(:);
  endfor
endfunction

## The output buffers grow by doubling.
function [T, Y, m] = append_outputs (T, Y, m, tk, yk)
  k = numel (tk);
  if (m + k > numel (T))
    T(2 * (m + k)) = 0;
    Y(rows (Y), 2 * (m + k)) = 0;
  endif
  T(m+1:m+k) = tk;
  Y(:, m+1:m+k) = yk;
  m += k;
endfunction

## The steps recorded by the module: times TD, orders QD and the scaled
## derivatives D, QD(i)+1 columns for step i.
function dense = append_dense (dense, td, qd, D)
  if (isempty (td))
    return;
  endif
  dense.t = [dense.t, td];
  dense.D = [dense.D, mat2cell(D, rows (D), qd + 1)];
endfunction

## The outputs of one return of the integrator at TN: the requested times
## it passed, or with a two-element tspan the step's end and its refined
## points.  A root return ends no step, so it gives outputs only when it
## is terminal (the event is then the last output).
function [tk, yk, at] = return_outputs (pb, at, status, terminal, tn, yn)
  tk = [];
  yk = [];
  if (numel (pb.tspan) > 2)
    [tk, yk, at.next] = fixed_outputs (pb.tspan, at.next, tn, yn);
    if (terminal && (isempty (tk) || tk(end) != tn))
      tk(end+1) = tn;
      yk(:, end+1) = yn;
    endif
  elseif (status != 2 || terminal)
    [tk, yk] = step_outputs (at.tprev, tn, yn, pb.refine);
    at.tprev = tn;
  endif
endfunction

## The requested times of TSPAN, from index NEXT on, that the last return
## (at TN) has passed.
function [tk, yk, next] = fixed_outputs (tspan, next, tn, yn)
  s = sign (tspan(end) - tspan(1));
  last = next - 1;
  while (last < numel (tspan) && s * tspan(last + 1) <= s * tn)
    last++;
  endwhile
  tk = tspan(next:last);
  yk = zeros (numel (yn), numel (tk));
  for j = 1:numel (tk)
    if (tk(j) == tn)
      yk(:, j) = yn;
    else
      yk(:, j) = HalyxGet ("DerivSolution", tk(j), 0);
    endif
  endfor
  next = last + 1;
endfunction

## The end of a step and REFINE - 1 points inside it.
function [tk, yk] = step_outputs (tprev, tn, yn, refine)
  tk = tprev + (1:refine) / refine * (tn - tprev);
  tk(end) = tn;
  yk = zeros (numel (yn), refine);
  for j = 1:refine - 1
    yk(:, j) = HalyxGet ("DerivSolution", tk(j), 0);
  endfor
  yk(:, end) = yn;
endfunction

## The derivatives of the interpolating polynomial at the end of a new
## internal step, so that the solution can be evaluated later anywhere in
## the step exactly as the integrator would.
function dense = record_step (dense)
  st = HalyxGetStats ();
  if (st.tcur == dense.t(end))
    return;
  endif
  d0 = HalyxGet ("DerivSolution", st.tcur, 0);
  D = [d0, zeros(numel (d0), st.qlast)];
  for k = 1:st.qlast
    D(:, k + 1) = HalyxGet ("DerivSolution", st.tcur, k) / factorial (k);
  endfor
  dense.t(end+1) = st.tcur;
  dense.D{end+1} = D;
endfunction

function stop = call_output (pb, tk, yk)
  stop = false;
  if (isempty (pb.output))
    return;
  endif
  for j = 1:numel (tk)
    stop = pb.output (tk(j), yk(pb.outsel, j), "");
    if (! isempty (stop) && stop(1))
      stop = true;
      return;
    endif
    stop = false;
  endfor
endfunction
