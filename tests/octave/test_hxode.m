## Tests of hxode, the solver function with ode45's conventions: output
## shapes against ode45, accuracy against lsode and reference solutions,
## options, events, output functions, dense output, the progress display
## and bad inputs.

%!shared rober, osc
%! rober = @(t, y) [-0.04*y(1) + 1e4*y(2)*y(3); 0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; 3e7*y(2)^2];
%! osc = @(t, y) [y(2); -y(1)];

## A slow right-hand side for the progress display, and an output
## function that records its calls and asks to stop after some outputs.
%!function dy = slow_rhs (t, y)
%!  pause (0.003);
%!  dy = [y(2); -y(1)];
%!endfunction

%!function stop = record_output (t, y, flag, stop_after)
%!  global hxode_calls
%!  hxode_calls{end+1} = {t, y, flag};
%!  stop = stop_after > 0 && sum (cellfun (@(c) isempty (c{3}), hxode_calls)) >= stop_after;
%!endfunction

## The same shapes as ode45: a column of times, one row per time, the
## requested times exactly, events as columns and rows.
%!test
%! opts = odeset ("RelTol", 1e-8, "AbsTol", 1e-10, "Events", @(t, y) deal (y(1), 0, 0));
%! for tspan = {[0 7], [0 1 2.5 7], [0; 3; 7]}
%!   [t, y, te, ye, ie] = hxode (osc, tspan{1}, [1 0], opts);
%!   [t45, y45, te45, ye45, ie45] = ode45 (osc, tspan{1}, [1 0], opts);
%!   assert (columns (t), 1);
%!   assert (columns (y), 2);
%!   assert (rows (y), rows (t));
%!   if (numel (tspan{1}) > 2)
%!     assert (t, tspan{1}(:));
%!     assert (t, t45);
%!   endif
%!   assert (size (te), size (te45));
%!   assert (size (ye), size (ye45));
%!   assert (size (ie), size (ie45));
%!   assert (y, [cos(t), -sin(t)], 1e-6);
%!   assert (te, pi/2 + [0; pi], 1e-6);
%!   assert (ye, [0 -1; 0 1], 1e-6);
%! endfor

## The solution structure: the fields of ode45's, times as a row, one
## column of y per time, and evaluation anywhere from the dense output,
## which reproduces the stored outputs at the step ends.
%!test
%! opts = odeset ("RelTol", 1e-9, "AbsTol", 1e-12, "Events", @(t, y) deal (y(2), 0, 1));
%! sol = hxode (osc, [0 10], [1; 0], opts);
%! sol45 = ode45 (osc, [0 10], [1; 0], opts);
%! assert (all (isfield (sol, [fieldnames(sol45); {"xe"; "ye"; "ie"; "stats"}])));
%! assert (rows (sol.x), 1);
%! assert (size (sol.y), [2, numel(sol.x)]);
%! assert (sol.solver, "hxode");
%! assert (sol.xe, [pi; 3*pi], 1e-8);
%! assert (sol.ie, [1; 1]);
%! assert (all (isfield (sol.stats, {"nsteps", "nfailed", "nfevals", "npds", "ndecomps", "nlinsols"})));
%! assert (sol.stats.nsteps, numel (sol.x) - 1);
%! assert (hxode (sol, sol.x), sol.y, 1e-13);
%! ti = linspace (0, 10, 77);
%! assert (hxode (sol, ti), [cos(ti); -sin(ti)], 1e-7);

## Backward in time, with the dense output too.
%!test
%! sol = hxode (@(t, y) -y, [2 0], exp (-2), odeset ("RelTol", 1e-9, "AbsTol", 1e-12));
%! assert (sol.x([1 end]), [2 0]);
%! assert (all (diff (sol.x) < 0));
%! assert (hxode (sol, [1.5 0.25 0]), exp (-[1.5 0.25 0]), 1e-7);
%! assert (hxode (sol, 0), sol.y(end), 1e-15);
%! ## Called with no output, the result is a solution structure as well.
%! hxode (@(t, y) -y, [0 1], 1);
%! assert (hxode (ans, 0.5), exp (-0.5), 1e-3);

## Terminal and directional events: only rising crossings of y1 count, and
## a terminal one ends the solve there, the event being the last output.
%!test
%! ## events: [y1 rising, terminal at the 2nd function; y2 either way]
%! evt = @(t, y) deal ([y(1); y(1) - 0.5], [0; 1], [1; -1]);
%! [t, y, te, ye, ie] = hxode (osc, [0 20], [1 0], odeset ("RelTol", 1e-10, "AbsTol", 1e-12, "Events", evt));
%! ## y1 = cos t: falls through 0.5 at pi/3 (terminal, falling matches -1).
%! assert (te, pi/3, 1e-8);
%! assert (ie, 2);
%! assert (t(end), te);
%! assert (y(end, :), ye);
%! evt = @(t, y) deal (y(1), 0, 1);
%! [~, ~, te, ~, ie] = hxode (osc, [0 20], [1 0], odeset ("RelTol", 1e-10, "AbsTol", 1e-12, "Events", evt));
%! assert (te, 3*pi/2 + [0; 2*pi; 4*pi], 1e-8);
%! assert (ie, [1; 1; 1]);

## The output function sees "init" with tspan and y0, then every output
## once with "" (components "OutputSel"), then "done"; returning true stops
## the solve at that output.
%!test
%! global hxode_calls
%! hxode_calls = {};
%! out = @(t, y, flag) record_output (t, y, flag, 0);
%! [t, y] = hxode (osc, [0 1 2 3], [1 0], odeset ("OutputFcn", out, "OutputSel", 2));
%! flags = cellfun (@(c) c{3}, hxode_calls, "UniformOutput", false);
%! assert (flags, {"init", "", "", "", "done"});
%! assert (hxode_calls{1}(1:2), {[0 1 2 3], 0});
%! assert (cellfun (@(c) c{1}, hxode_calls(2:4)), t(2:4).');
%! assert (cellfun (@(c) c{2}, hxode_calls(2:4)), y(2:4, 2).');
%! assert (hxode_calls{5}(1:2), {[], []});
%! hxode_calls = {};
%! out = @(t, y, flag) record_output (t, y, flag, 2);
%! [t, y] = hxode (osc, [0 1 2 3], [1 0], odeset ("OutputFcn", out));
%! assert (t, [0; 1; 2]);
%! assert (numel (hxode_calls), 4);
%! clear -global hxode_calls

## An ode45 user's script runs unchanged with hxode: same events, same
## output-function protocol, same results within the tolerance.
%!test
%! r45 = hxode_ode45_user (@ode45);
%! r = hxode_ode45_user (@hxode);
%! assert (r.ie, r45.ie);
%! ## ode45 locates events by linear interpolation between its steps.
%! assert (r.te, r45.te, 1e-4);
%! assert (r.ye, r45.ye, 1e-4);
%! assert (r.t(end), r.te(end));
%! assert (r.y(end, :), r.ye(end, :));
%! assert (r.seen.flags([1 end]), r45.seen.flags([1 end]));
%! assert (r.seen.t(:), r.t(2:end));
%! assert (size (r.y, 2), size (r45.y, 2));

## Options that steer the integrator: each is checked by what it must do
## to the steps or the counters.
%!test
%! opts = odeset ("RelTol", 1e-6, "AbsTol", 1e-9);
%! [t, ~] = hxode (osc, [0 10], [1 0], odeset (opts, "MaxStep", 0.05));
%! assert (max (diff (t)) <= 0.05 * (1 + 1e-12));
%! [t, ~] = hxode (osc, [0 10], [1 0], odeset (opts, "InitialStep", 1e-5));
%! assert (t(2), 1e-5, 1e-18);
%! ## The size of the first step, in the direction of tspan.
%! [t, ~] = hxode (osc, [10 0], [1 0], odeset (opts, "InitialStep", 1e-5));
%! assert (t(2), 10 - 1e-5, 1e-14);
%! ## Requested times alone are interpolated by the integrator, with an
%! ## output function by the step loop: the same solution either way.
%! ts = linspace (0, 10, 41);
%! [t1, y1] = hxode (osc, ts, [1 0], opts);
%! [t2, y2] = hxode (osc, ts, [1 0], odeset (opts, "OutputFcn", @(t, y, flag) false));
%! assert (t1, ts(:));
%! assert (t2, ts(:));
%! assert (y1, y2, 1e-5);
%! assert (y1, [cos(ts); -sin(ts)].', 1e-5);
%! try
%!   [t1, y1] = hxode (osc, ts, [1 0], odeset (opts, "MaxStep", 0.01, "MaxNumSteps", 3));
%!   msg = "";
%! catch err
%!   msg = err.message;
%! end_try_catch
%! assert (! isempty (regexp (msg, "mxstep steps taken before reaching tout", "once")), msg);
%! [t, y] = hxode (osc, [0 10], [1 0], odeset (opts, "Refine", 4));
%! assert (mod (numel (t) - 1, 4), 0);
%! assert (y, [cos(t), -sin(t)], 1e-4);

## Adams with functional iteration when asked, in either spelling: no
## Jacobians, no decompositions; BDF/Newton by default.
%!test
%! w = warning ("off", "Octave:invalid-input-type");
%! for opts = {odeset("BDF", "off"), struct("Method", "Adams"), struct("Method", "adams", "BDF", "off")}
%!   sol = hxode (osc, [0 5], [1 0], opts{1});
%!   assert ([sol.stats.npds, sol.stats.ndecomps, sol.stats.nlinsols], [0 0 0]);
%!   assert (sol.y(:, end), [cos(5); -sin(5)], 1e-2);
%! endfor
%! warning (w);
%! sol = hxode (osc, [0 5], [1 0]);
%! assert (sol.stats.ndecomps > 0);

## A Jacobian function or a constant matrix replaces the difference
## quotients (fewer right-hand side calls) and gives the same solution.
%!test
%! opts = odeset ("RelTol", 1e-8, "AbsTol", 1e-12);
%! ref = hxode (rober, [0 100], [1 0 0], opts);
%! jac = @(t, y) [-0.04, 1e4*y(3), 1e4*y(2); 0.04, -1e4*y(3) - 6e7*y(2), -1e4*y(2); 0, 6e7*y(2), 0];
%! sol = hxode (rober, [0 100], [1 0 0], odeset (opts, "Jacobian", jac));
%! assert (sol.y(:, end), ref.y(:, end), 1e-6 * abs (ref.y(:, end)) + 1e-14);
%! assert (sol.stats.nfevals < ref.stats.nfevals - 2 * ref.stats.npds);
%! A = [-1 0.5; 0 -1000];
%! dq = hxode (@(t, y) A*y, [0 1], [1 1], opts);
%! sol = hxode (@(t, y) A*y, [0 1], [1 1], odeset (opts, "Jacobian", A));
%! assert (sol.y(:, end), expm (A) * [1; 1], 1e-7);
%! assert (sol.stats.nfevals < dq.stats.nfevals);

## A banded pattern selects the band solver: a difference-quotient
## Jacobian then costs three calls instead of N, with an analytic band
## Jacobian as well.
%!test
%! n = 60;
%! A = full (gallery ("tridiag", n, 1, -2, 1)) * 400;
%! f = @(t, y) A*y;
%! y0 = sin (pi * (1:n).' / (n + 1));
%! opts = odeset ("RelTol", 1e-7, "AbsTol", 1e-10);
%! dense = hxode (f, [0 0.1], y0, opts);
%! band = hxode (f, [0 0.1], y0, odeset (opts, "JPattern", sparse (A != 0)));
%! exact = expm (0.1 * A) * y0;
%! assert (band.y(:, end), exact, 1e-6);
%! assert (dense.y(:, end), exact, 1e-6);
%! assert (band.stats.nfevals < dense.stats.nfevals - (n - 4) * dense.stats.npds / 2);
%! withjac = hxode (f, [0 0.1], y0, odeset (opts, "JPattern", A != 0, "Jacobian", @(t, y) sparse (A)));
%! assert (withjac.y(:, end), exact, 1e-6);
%! assert (withjac.stats.npds > 0);

## "Stats" prints the counters as Octave's solvers do.
%!test
%! txt = evalc ("hxode (osc, [0 1], [1 0], odeset ('Stats', 'on'));");
%! assert (! isempty (regexp (txt, "Number of successful steps: +\\d+", "once")));
%! assert (! isempty (regexp (txt, "Number of function calls: +\\d+", "once")));
%! assert (isempty (evalc ("hxode (osc, [0 1], [1 0]);")));

## The progress display writes one line that it rewrites and clears at the
## end; off by default.
%!test
%! slow = @(t, y) slow_rhs (t, y);
%! opts = struct ("Progress", "on", "MaxStep", 0.01);
%! ## Every step through the step loop; requested times through the monitor.
%! for call = {"hxode (slow, [0 2], [1 0], opts);", "[t, y] = hxode (slow, 0:0.5:2, [1 0], opts);"}
%!   txt = evalc (call{1});
%!   updates = regexp (txt, "\rhxode +([\\d.]+)% +[\\d.]+ s +(\\d+) steps +h = +\\S+", "tokens");
%!   assert (numel (updates) >= 2);
%!   done = cellfun (@(u) str2double (u{1}), updates);
%!   steps = cellfun (@(u) str2double (u{2}), updates);
%!   assert (all (diff (done) > 0) && all (diff (steps) > 0));
%!   assert (done(end) <= 100);
%!   assert (regexp (txt, "\r +\r$", "once") > 0);
%!   assert (numel (strfind (txt, "\n")), 0);
%! endfor
%! assert (isempty (evalc ("hxode (osc, [0 1], [1 0]);")));

## "NonNegative" keeps Robertson's concentrations non-negative at a loose
## tolerance, where without it they end far below zero.
%!test
%! f = @(t, y) [-0.04*y(1) + 1e4*y(2)*y(3); 0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; 3e7*y(2)^2];
%! opts = odeset ("RelTol", 1e-4, "AbsTol", [1e-6 1e-10 1e-6]);
%! [~, y0] = hxode (f, [0 4e10], [1 0 0], opts);
%! [~, y1] = hxode (f, [0 4e10], [1 0 0], odeset (opts, "NonNegative", 1:3));
%! assert (min (y0(:)) < -1);
%! assert (all (y1(:) >= 0));
%! assert (y1(end, 3), 1, 1e-4);

## Sensitivities dy/dp for the parameter vector after the options, against
## the closed form of y' = -a y + b, y(0) = y0: by the module's difference
## quotients and by a sensitivity function, for all parameters or some,
## from given initial sensitivities (y0 = b), at every step or at the
## requested times; with a constant Jacobian and events, which the module
## then calls with the parameters in its user data as well.
%!test
%! f = @(t, y, p) -p(1) * y + p(2);
%! fS = @(t, y, yS, p) -p(1) * yS + [-y, 1];
%! p = [2, 0.5];
%! ## dy/da and dy/db with y0 fixed; dy0/dp adds dy0 exp(-a t).
%! exact = @(t, y0) [-t .* (y0 - p(2)/p(1)) .* exp(-p(1)*t) + p(2)/p(1)^2 * (exp(-p(1)*t) - 1);
%!                   (1 - exp(-p(1)*t)) / p(1)];
%! base = struct ("RelTol", 1e-8, "AbsTol", 1e-10, "Sensitivity", "on");
%! ## {tspan, options, y0, dy0/dp}
%! cases = {
%!   [0 1],       struct(),                                         1,    [0 0]
%!   [0 1],       struct("SensFcn", fS),                            1,    [0 0]
%!   [0 0.5 1.5], struct("SensParams", 2),                          1,    [0 0]
%!   [1.5 0],     struct("SensParams", [2 1], "SensInit", [1 0]),   p(2), [0 1]
%!   [0 2],       struct("Jacobian", -p(1), "Events", @(t, y, p) deal (y - 0.4, 0, 0)), 1, [0 0]
%! };
%! for k = 1:rows (cases)
%!   [tspan, extra, y0, dy0] = cases{k, :};
%!   opts = base;
%!   for [v, name] = extra
%!     opts.(name) = v;
%!   endfor
%!   list = 1:2;
%!   if (isfield (opts, "SensParams"))
%!     list = opts.SensParams;
%!   endif
%!   sol = hxode (f, tspan, y0, opts, p);
%!   if (numel (tspan) > 2)
%!     assert (sol.x, tspan);
%!   endif
%!   assert (size (sol.yS), [1, numel(list), numel(sol.x)]);
%!   tau = sol.x - tspan(1);
%!   want = exact (tau, y0)(list, :) + dy0(list).' .* exp (-p(1) * tau);
%!   assert (reshape (sol.yS, numel (list), []), want, 1e-6);
%! endfor
%! assert (isfield (sol, "xe") && ! isempty (sol.xe));

## dy/dp of a nonlinear stiff problem (Van der Pol, dy/dmu) against central
## differences of hxode solves at tight tolerances.
%!test
%! vdp = @(t, y, mu) [y(2); mu*(1 - y(1)^2)*y(2) - y(1)];
%! mu = 5;
%! tight = odeset ("RelTol", 1e-11, "AbsTol", 1e-12);
%! d = 1e-4 * mu;
%! [~, yp] = hxode (vdp, [0 1 2], [2 0], tight, mu + d);
%! [~, ym] = hxode (vdp, [0 1 2], [2 0], tight, mu - d);
%! fd = (yp - ym).' / (2 * d);
%! opts = struct ("RelTol", 1e-8, "AbsTol", 1e-10, "Sensitivity", "on");
%! sol = hxode (vdp, [0 1 2], [2 0], opts, mu);
%! assert (squeeze (sol.yS), fd, 1e-5 * max (abs (fd(:))));
%! user = setfield (opts, "SensFcn", @(t, y, yS, mu) [0, 1; -2*mu*y(1)*y(2) - 1, mu*(1 - y(1)^2)] * yS + [0; (1 - y(1)^2)*y(2)]);
%! sol = hxode (vdp, [0 1 2], [2 0], user, mu);
%! assert (squeeze (sol.yS), fd, 1e-5 * max (abs (fd(:))));

## Sensitivity options that cannot be used say why.
%!test
%! f = @(t, y, p) -p * y;
%! on = struct ("Sensitivity", "on");
%! bad = {
%!   {f, [0 1], 1, on},                              "takes dy/dp for the first input after OPTIONS";
%!   {f, [0 1], 1, on, "p"},                         "takes dy/dp for the first input after OPTIONS";
%!   {f, [0 1], 1, on, [1 NaN]},                     "takes dy/dp for the first input after OPTIONS";
%!   {f, [0 1], 1, setfield(on, "SensParams", 2), 1}, "\"SensParams\" must hold distinct indices of p between 1 and 1";
%!   {f, [0 1], 1, setfield(on, "SensParams", [1 1]), [1 2]}, "distinct indices";
%!   {f, [0 1], 1, setfield(on, "SensInit", [0 0]), 1}, "\"SensInit\" must be a real 1-by-1 matrix";
%!   {f, [0 1], 1, setfield(on, "SensFcn", 3), 1},    "option \"SensFcn\" must be a function handle";
%!   {f, [0 1], 1, struct("Sensitivity", "yes"), 1}, "\"Sensitivity\" must be \"on\" or \"off\"";
%!   {f, [0 1], 1, struct("SensFcn", @sin), 1},      "\"SensFcn\" needs \"Sensitivity\" \"on\"";
%! };
%! for k = 1:rows (bad)
%!   try
%!     hxode (bad{k, 1}{:});
%!     msg = "no error";
%!   catch err
%!     msg = err.message;
%!   end_try_catch
%!   assert (! isempty (regexp (msg, bad{k, 2}, "once")), "case %d: %s", k, msg);
%! endfor
%! try
%!   [t, y] = hxode (f, [0 1], 1, on, 1);
%!   msg = "no error";
%! catch err
%!   msg = err.message;
%! end_try_catch
%! assert (msg, "hxode: sensitivities are returned in the solution structure: sol = hxode (...)");
%! ## Off, the extra input is a parameter as always.
%! [~, y] = hxode (f, [0 1], 1, struct ("Sensitivity", "off"), 2);
%! assert (y(end), exp (-2), 1e-2);

## Refused options say why; the integrator is left released, so the next
## solve works.
%!error <NonNegative has an index outside 1 to N = 1> hxode (@(t, y) -y, [0 1], 1, odeset ("NonNegative", 2))
%!error <"SensParams" needs "Sensitivity" "on"> hxode (@(t, y) -y, [0 1], 1, struct ("SensParams", 1))
%!error <"Mass" does not apply> hxode (@(t, y) -y, [0 1], 1, odeset ("Mass", 2))
%!error <"NormControl" does not apply> hxode (@(t, y) -y, [0 1], 1, odeset ("NormControl", "on"))
%!error <"InitialSlope" does not apply> hxode (@(t, y) -y, [0 1], 1, odeset ("InitialSlope", 0))
%!error <SOL must be a solution structure returned by hxode> hxode (struct ("x", [0 1], "solver", "ode45"), 0.5)
%!error <TI must lie in the solved interval> hxode (hxode (@(t, y) -y, [0 1], 1), [0.5 1.5])
%!error <TI must be real times> hxode (hxode (@(t, y) -y, [0 1], 1), "a")
%!error <TI must lie in the solved interval> hxode (hxode (@(t, y) -y, [0 1], 1), NaN)
%!error <evaluating a solution structure gives one output> [a, b] = hxode (hxode (@(t, y) -y, [0 1], 1), 0.5)
%!error <at most 5 outputs> [a, b, c, d, e, f] = hxode (@(t, y) -y, [0 1], 1)
%!warning <"Vectorized" is not used> hxode (@(t, y) -y, [0 1], 1, odeset ("Vectorized", "on"));

## A solution structure that is not as hxode made it is refused, rather
## than evaluated into an error of Octave's about an index or a class.
%!test
%! sol = hxode (@(t, y) -y, [0 1], [1; 2]);
%! idata = @(name, v) setfield (sol, "idata", setfield (sol.idata, name, v));
%! bad = {setfield(sol, "idata", 1), setfield(sol, "y", sol.y(:, 2:end)), rmfield(sol, "x"), ...
%!        idata("t", int8 (sol.idata.t)), idata("D", sol.idata.D(2:end)), ...
%!        idata("D", {sol.idata.D{1:end-1}, int8(1)}), [sol, sol]};
%! for k = 1:numel (bad)
%!   try
%!     hxode (bad{k}, 0.5);
%!     msg = "no error";
%!   catch err
%!     msg = err.message;
%!   end_try_catch
%!   assert (strcmp (msg, "hxode: SOL must be a solution structure returned by hxode"),
%!           "case %d: %s", k, msg);
%! endfor
%! assert (hxode (sol, int8 (1)), sol.y(:, end), 1e-14);

## Bad inputs give clear errors, and a failing user function reaches the
## caller with its own message; after each, a solve still works.
%!test
%! f = @(t, y) -y;
%! bad = {
%!   {f, 1, 1},                        "TSPAN must be a real vector of at least two";
%!   {f, [0 NaN], 1},                  "TSPAN must be a real vector of at least two";
%!   {f, [0 1i], 1},                   "TSPAN must be a real vector";
%!   {f, "ab", 1},                     "TSPAN must be a real vector";
%!   {f, [0 2 1], 1},                  "TSPAN must be strictly increasing or strictly decreasing";
%!   {f, [0 0], 1},                    "TSPAN must be strictly increasing or strictly decreasing";
%!   {f, [0 1], []},                   "Y0 must be a non-empty real vector";
%!   {f, [0 1], "a"},                  "Y0 must be a non-empty real vector";
%!   {f, [0 1], [1 Inf]},              "Y0 must be a non-empty real vector";
%!   {f, [0 1], ones(2)},              "Y0 must be a non-empty real vector";
%!   {42, [0 1], 1},                   "ODEFUN must be a function handle";
%!   {"no_such_function_hx", [0 1], 1}, "ODEFUN must be a function handle";
%!   {f, [0 1], 1, 3},                 "OPTIONS must be a structure";
%!   {f, [0 1], 1, struct("Foo", 1)},  "unknown option \"Foo\"";
%!   {f, [0 1], 1, struct("Refine", 0)}, "\"Refine\" must be a positive integer";
%!   {f, [1 0], 1, struct("InitialStep", -1)}, "\"InitialStep\" must be a positive scalar";
%!   {f, [0 1], 1, struct("Stats", 1)}, "\"Stats\" must be \"on\" or \"off\"";
%!   {f, [0 1], 1, struct("Method", "RK45")}, "\"Method\" must be \"Adams\" or \"BDF\"";
%!   {f, [0 1], 1, struct("Method", "BDF", "BDF", "off")}, "contradicts";
%!   {f, [0 1], [1 2], struct("OutputSel", 3)}, "\"OutputSel\" must hold component indices";
%!   {f, [0 1], [1 2], struct("JPattern", 1)}, "\"JPattern\" must be an N-by-N matrix";
%!   {f, [0 1], [1 2], struct("Jacobian", eye(3))}, "constant \"Jacobian\" must be a real N-by-N";
%!   {f, [0 1], 1, struct("Events", 7)}, "option \"Events\" must be a function handle";
%!   {f, [0 1], 1, struct("Events", @(t, y) deal([y; y], [1 1 1], 0))}, "2 values but 3 isterminal";
%!   {@(t, y) error ("hx:user", "user rhs failed"), [0 1], 1}, "user rhs failed";
%!   {@(t, y) [y; y], [0 1], 1},       "returned 2 values";
%!   {@(t, y) "abc", [0 1], 1},        "class char";
%!   {f, [0 1], 1, struct("Events", @(t, y) error ("event failed"))}, "event failed";
%!   {f, [0 1], 1, struct("OutputFcn", @(t, y, flag) error ("output failed"))}, "output failed";
%!   {f, [0 1], 1, struct("MaxNumSteps", 3, "MaxStep", 0.01)}, "3 steps taken before t = 1";
%!   {@(t, y) hxode (f, [0 1], 1), [0 1], 1}, "cannot be called from the user functions of a running hxode";
%!   {f, [0 1], 1, struct("OutputFcn", @(t, y, flag) hxode (f, [0 1], 1))}, "cannot be called from the user functions of a running hxode";
%!   {f, [0 1], 1, struct("RelTol", -1)}, "RelTol";
%!   {f, [0 1], 1, struct("AbsTol", [1 2])}, "AbsTol";
%!   ## an initial step that rounds away returned t0 twice
%!   {f, [1 0], 1, struct("InitialStep", 1e-300)}, "\"InitialStep\" 1e-300 is too small to move from t0 = 1";
%!   ## the points of a step were made at once: a huge Refine ran out of memory
%!   {f, [0 1], 1, struct("Refine", 1e300)}, "\"Refine\" must be a positive integer of at most 1000";
%!   {f, [0 1], 1, struct("Events", @(t, y) y)}, "\"Events\" function must return \\[value, isterminal, direction\\]";
%! };
%! for k = 1:rows (bad)
%!   msg = "";
%!   try
%!     hxode (bad{k, 1}{:});
%!   catch err
%!     msg = err.message;
%!   end_try_catch
%!   assert (! isempty (regexp (msg, bad{k, 2}, "once")), "case %d: got '%s'", k, msg);
%!   [t, y] = hxode (f, [0 1], 1);
%!   assert (y(end), exp (-1), 1e-2);
%! endfor

## Every option with values of every kind: the call works or ends with an
## error of hxode or of the module (or the user function's own, here from
## sin called with too many inputs), and the next solve is right.
%!test
%! names = {"RelTol", "AbsTol", "InitialStep", "MaxStep", "MaxOrder", "Jacobian", "JPattern", ...
%!          "Events", "OutputFcn", "OutputSel", "Refine", "Stats", "BDF", "Method", "Progress", ...
%!          "MaxNumSteps"};
%! values = {NaN, -1, 0, "x", {}, struct("a", 1), [1 2 3], @sin, true, 1+2i, int8(3), Inf, ...
%!           zeros(0, 3), ones(2, 2)};
%! w = warning ("off", "all");
%! for i = 1:numel (names)
%!   for j = 1:numel (values)
%!     try
%!       [t, y] = hxode (@(t, y) -y, [0 1], [1; 2], struct (names{i}, values(j)));
%!     catch err
%!       clear_error = regexp (err.message, "^(hxode: |Error using ==> |Invalid call to sin)", "once");
%!       assert (! isempty (clear_error), "%s, value %d: %s", names{i}, j, err.message);
%!     end_try_catch
%!   endfor
%! endfor
%! warning (w);
%! [t, y] = hxode (@(t, y) -y, [0 1], [1; 2]);
%! assert (y(end, :), exp (-1) * [1 2], 1e-2);


## The steps collected in the module give exactly what one step per call
## gives (an output function that never stops forces the latter): every
## output, the inner points of Refine, the events and the dense output,
## also after non-terminal events inside a step, backward, and with a
## parameter.
%!test
%! vdp = @(t, y, mu) [y(2); mu*(1 - y(1)^2)*y(2) - y(1)];
%! quiet = @(varargin) false;
%! both = @(t, y, mu) deal ([y(1); y(2)], [0; 0], [0; 0]);
%! cases = {{[0 3], odeset("Refine", 3, "Events", both)},
%!          {[3 0], odeset("Events", @(t, y, mu) deal (y(1) - 1, 1, -1))},
%!          {[0 3], odeset("Refine", 4, "Jacobian", @(t, y, mu) [0, 1; -2*mu*y(1)*y(2) - 1, mu*(1 - y(1)^2)])},
%!          {[0 3], odeset("Method", "Adams", "Refine", 2, "Events", @(t, y, mu) deal (y(2), 1, 1))}};
%! for c = 1:numel (cases)
%!   [tspan, opts] = cases{c}{:};
%!   opts = odeset (opts, "RelTol", 1e-7, "AbsTol", 1e-9);
%!   slow = odeset (opts, "OutputFcn", quiet);
%!   out = cell (1, 5);
%!   ref = cell (1, 5);
%!   [out{:}] = hxode (vdp, tspan, [2 0], opts, 5);
%!   [ref{:}] = hxode (vdp, tspan, [2 0], slow, 5);
%!   assert (out, ref);
%!   assert (numel (out{1}) > 50);
%!   sol = hxode (vdp, tspan, [2 0], opts, 5);
%!   sref = hxode (vdp, tspan, [2 0], slow, 5);
%!   assert (sol, sref);
%!   assert (hxode (sol, out{1}(2:end-1)), hxode (sref, out{1}(2:end-1)));
%! endfor

## The step limit counts the steps collected in the module.
%!error <hxode: 20 steps taken before t = 3 \("MaxNumSteps"\)>
%! hxode (@(t, y) [y(2); 10*(1 - y(1)^2)*y(2) - y(1)], [0 3], [2 0],
%!        odeset ("MaxNumSteps", 20, "Events", @(t, y) deal (y(1), 0, 0)));

## A report of the module or the front end on the way reaches the caller
## as hxode's error with its identifier; the user's own errors keep
## theirs. A set-up that the module refuses leaves no half-made problem
## behind, and a call refused before the set-up leaves the user's problem.
%!test
%! f = @(t, y) -y;
%! cases = {
%!   {f, [0 1], 1, struct("AbsTol", [1 2])}, "halyxs:hxode", "^hxode: Error using ==> HalyxInit/HalyxReInit\nAbsTol does not contain N elements\.$"
%!   {@(t, y) "abc", [0 1], 1}, "halyxs:hxode", "^hxode: Error using ==> Halyx\nThe right-hand side function returned a value of class char"
%!   {f, [0 1], 1, struct("Jacobian", @(t, y) error ("hx:jac", "jac failed"))}, "hx:jac", "^jac failed$"
%!   {f, [0 1], 1, struct("Refine", 0)}, "halyxs:hxode", "^hxode: \"Refine\" must be"
%! };
%! for k = 1:rows (cases)
%!   [args, id, msg] = cases{k, :};
%!   HalyxInit (f, "BDF", "Newton", 0, [1; 2]);
%!   try
%!     hxode (args{:});
%!     err = struct ("identifier", "none", "message", "no error");
%!   catch err
%!   end_try_catch
%!   assert (strcmp (err.identifier, id), "case %d: identifier %s", k, err.identifier);
%!   assert (! isempty (regexp (err.message, msg, "once")), "case %d: %s", k, err.message);
%!   ## Refused before the set-up: the user's problem is still there.
%!   refused_early = k == rows (cases);
%!   try
%!     HalyxGetStats ();
%!     left = true;
%!   catch
%!     left = false;
%!   end_try_catch
%!   assert (left == refused_early, "case %d", k);
%!   HalyxFree ();
%! endfor

%!function dy = fail_after (t, y)
%!  if (t > 0.5)
%!    error ("rhs failed at t > 0.5");
%!  endif
%!  dy = -y;
%!endfunction

## A right-hand side that fails in the middle of the collected steps: its
## error reaches the caller and the module stays usable.
%!test
%! try
%!   hxode (@(t, y) fail_after (t, y), [0 1], 1);
%!   error ("no error");
%! catch err
%!   assert (err.message, "rhs failed at t > 0.5");
%! end_try_catch
%! [t, y] = hxode (@(t, y) -y, [0 1], 1, odeset ("RelTol", 1e-8, "AbsTol", 1e-10));
%! assert (y(end), exp (-1), 1e-7);
