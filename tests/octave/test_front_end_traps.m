## What a new user who knows ode45 and lsode meets first: each trap of the
## front end now ends with an error that says what to do, with an
## identifier that tells a HALYXS error from others, or works.

%!function init (varargin)
%!  ## y' = -y, y(0) = [1; 2] with the given options.
%!  HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1; 2], HalyxSetOptions (varargin{:}));
%!endfunction

%!function out = solve (varargin)
%!  init (varargin{:});
%!  [s, t, y] = Halyx (1);
%!  out = {s, t, y};
%!endfunction

%!test
%! ## {call, identifier, message (a regular expression of all of it)}
%! f = @(t, y) -y;
%! newton = @(varargin) HalyxInit (f, "BDF", "Newton", 0, [1; 2], varargin{:});
%! cases = {
%!   @() HalyxInit (f, "bdf", "Newton", 0, 1), "halyxs:HalyxInit", 'Error using ==> HalyxInit\nLMM has an illegal value\.\nValid values of LMM \(case matters\): "Adams", "BDF"\.'
%!   @() HalyxInit (f, "BDF", "newton", 0, 1), "halyxs:HalyxInit", 'Error using ==> HalyxInit\nNLS has an illegal value\.\nValid values of NLS \(case matters\): "Functional", "Newton"\.'
%!   @() solve ("LinearSolver", "band"), "halyxs:HalyxInit", 'Error using ==> HalyxInit/HalyxReInit\nLinearSolver has an illegal value\.\nValid values of LinearSolver \(case matters\): "Dense", "Band", .*'
%!   @() Halyx (1, "onestep"), "halyxs:Halyx", 'Error using ==> Halyx\nIllegal value for itask\.\nValid values of itask \(case matters\): "Normal", "OneStep"\.'
%!   @() newton (odeset ("RelTol", 1e-6)), "halyxs:HalyxInit", 'HalyxInit: OPTIONS is an odeset structure; HALYXS options are made by HalyxSetOptions \(or call hxode, which takes odeset options\)\nIn HALYXS: RelTol -> "RelTol"\.'
%!   @() HalyxReInit (0, [1; 2], odeset ("Events", @(t, y) y, "Mass", 1)), "halyxs:HalyxReInit", 'HalyxReInit: OPTIONS is an odeset structure.*\nIn HALYXS: Events -> "RootsFn" with "NumRoots".*\nNo HALYXS counterpart: Mass\.'
%!   @() newton (struct ("BDF", "on")), "halyxs:HalyxSetOptions", "HalyxSetOptions: unknown option 'BDF'; valid options are:.*"
%!   @() HalyxSetOptions ("RelTl", 1e-6), "halyxs:HalyxSetOptions", "HalyxSetOptions: unknown option 'RelTl'; valid options are:.*"
%!   @() HalyxSetOptions ("RelTol"), "halyxs:HalyxSetOptions", "HalyxSetOptions: options must be given as NAME, VALUE pairs"
%!   @() HalyxSetOptions (odeset ("RelTol", 1e-6), "AbsTol", 1e-8), "halyxs:HalyxSetOptions", 'HalyxSetOptions: OPTIONS is an odeset structure; HALYXS options are made by HalyxSetOptions \(or call hxode, which takes odeset options\)\nIn HALYXS: RelTol -> "RelTol"\.'
%!   @() HalyxInit (f, "BDF", "Newton", 0, [1 NaN]), "halyxs:HalyxInit", 'HalyxInit: Y0 has NaN in element 2; it must be finite'
%!   @() HalyxInit (f, "BDF", "Newton", -Inf, 1), "halyxs:HalyxInit", 'HalyxInit: T0 is -Inf; it must be finite'
%!   @() Halyx ([0.5 NaN]), "halyxs:Halyx", 'Halyx: TOUT has NaN in element 2; it must be finite'
%!   @() HalyxInit (f, "BDF"), "halyxs:HalyxInit", 'Invalid call to HalyxInit.*'
%!   @() HalyxGet ("Data"), "halyxs:HalyxGet", "HalyxGet: unknown key 'Data'; valid keys are DerivSolution, DerivQuadrature, DerivSensitivity, Sensitivity, ErrorWeights, UserData, MonitorData, CheckPoints"
%!   ## user functions that cannot take what they are given: refused at set-up
%!   @() solve ("JacobianFn", @(t) -eye (2)), "halyxs:HalyxInit", 'HalyxInit: JacobianFn takes 1 input\(s\), but it is called as \[J, flag, new_data\] = fun \(t, y, fy, data\) \(data last only when there is user data\)'
%!   @() HalyxInit ([], "BDF", "Newton", 0, 1), "halyxs:HalyxInit", 'HalyxInit: ODEFUN must be a function handle or the name of a function'
%!   @() HalyxInit (@(t) -t, "BDF", "Newton", 0, 1), "halyxs:HalyxInit", 'HalyxInit: ODEFUN takes 1 input\(s\), but it is called as \[ydot, flag, new_data\] = odefun \(t, y, data\).*'
%!   @() HalyxSensInit (1, @(t, y) -y, [0; 0]), "halyxs:HalyxSensInit", 'HalyxSensInit: FS takes 2 input\(s\), but it is called as \[ySd, flag, new_data\] = fS \(t, y, yd, yS, data\).*'
%!   @() HalyxSensInit (1, [], [0; NaN]), "halyxs:HalyxSensInit", 'HalyxSensInit: YS0 has NaN in element 2; it must be finite'
%!   @() solve ("MonitorFn", @(call, t, y, yQ, yS) [], "MonitorData", 1), "halyxs:HalyxInit", 'HalyxInit: MonitorFn takes 5 input\(s\), but "MonitorData" is given: it would be called as new_data = fun \(call, t, y, yQ, yS, data\)'
%!   @() solve ("JacobianFn", -eye (3)), "halyxs:HalyxInit", 'HalyxInit: JacobianFn given as a matrix must be 2-by-2 for the Dense solver; it is 3-by-3'
%!   @() solve ("LinearSolver", "Band", "UpperBwidth", 0, "LowerBwidth", 0, "JacobianFn", -eye (2)), "halyxs:HalyxInit", 'HalyxInit: JacobianFn given as a matrix must be 1-by-2 for the Band solver; it is 2-by-2'
%!   @() solve ("RootsFn", @(t, y) "x"), "halyxs:HalyxInit", 'HalyxInit: RootsFn returned no numeric values at t0, so the number of event functions is unknown; give "NumRoots"'
%!   ## NaN and Inf from user functions: named with the time and the component
%!   @() HalyxInit (@(t, y) [-y(1); NaN], "BDF", "Newton", 0, [1; 2]) + Halyx (1), "halyxs:Halyx", 'Error using ==> Halyx\nThe right-hand side function returned NaN in component 2 at t = 0\.\n.*'
%!   @() solve ("NumRoots", 1, "RootsFn", @(t, y) 1 / (t < 0.5)), "halyxs:Halyx", 'Error using ==> Halyx\nThe root function returned Inf in component 1 at t = 0\.[5-9]\d*\.'
%!   ## the user's own error keeps its identifier and message
%!   @() HalyxInit (@(t, y) error ("my:rhs", "my failure"), "BDF", "Newton", 0, 1) + Halyx (1), "my:rhs", "my failure"
%! };
%! for k = 1:rows (cases)
%!   [call, want_id, want] = cases{k, :};
%!   init ();
%!   [msg, id] = hxg_error_of (call);
%!   assert (strcmp (id, want_id), "case %d: %s (identifier %s)", k, msg, id);
%!   assert (! isempty (regexp (msg, ["^(?:" want ")$"], "once")), "case %d: %s", k, msg);
%! endfor
%! HalyxFree ();

%!function [yd, flag, data] = hxg_trap_counter (t, y, rate)
%!  ## A right-hand side that returns updated data although its wrapper
%!  ## takes none.
%!  yd = -rate * y;
%!  flag = 0;
%!  data = struct ("last_t", t);
%!endfunction

%!function stop = hxg_trap_stopper (call, t, y, yQ, yS)
%!  ## An odeset-style output function: returns true.
%!  stop = true;
%!endfunction

%!test
%! ## Calls that failed with "called with too many inputs" or were ignored
%! ## now work: {call, its result, the result wanted}.
%! ref = solve ("RelTol", 1e-8, "AbsTol", 1e-10);
%! tight = {"RelTol", 1e-8, "AbsTol", 1e-10};
%! J = -eye (2);
%! cases = {
%!   "Jacobian of (t, y)", @() solve (tight{:}, "JacobianFn", @(t, y) J), ref
%!   "constant Jacobian", @() solve (tight{:}, "JacobianFn", J), ref
%!   "constant band Jacobian", @() solve (tight{:}, "LinearSolver", "Band", "UpperBwidth", 0, "LowerBwidth", 0, "JacobianFn", [-1 -1]), ref
%!   "monitor returning true", @() solve (tight{:}, "MonitorFn", @hxg_trap_stopper), ref
%!   "monitor of (call, t, y)", @() solve (tight{:}, "MonitorFn", @(call, t, y) [], "MonitorData", []), ref
%!   "Jacobian of varargin with data", @() solve (tight{:}, "JacobianFn", @(varargin) J, "UserData", 1), ref
%!   "HalyxSet data to f(t, y)", @() {HalyxInit(@(t, y) -y, "BDF", "Newton", 0, [1; 2], HalyxSetOptions (tight{:})), HalyxSet("UserData", 5), nthargout(1:3, @Halyx, 1)}{3}, ref
%! };
%! for k = 1:rows (cases)
%!   got = cases{k, 2} ();
%!   assert (got, cases{k, 3}, 1e-6);
%! endfor
%! ## The wrapper's new data is kept and can be read back.
%! HalyxInit (@(t, y) hxg_trap_counter (t, y, 1), "BDF", "Newton", 0, [1; 2], HalyxSetOptions (tight{:}));
%! [s, t, y] = Halyx (1);
%! assert ({s, t, y}, ref, 1e-6);
%! d = HalyxGet ("UserData");
%! assert (d.last_t > 0.9);
%! ## The monitor's results, which it could never be given, are no data.
%! init ("MonitorFn", @hxg_trap_stopper);
%! Halyx (1);
%! assert (HalyxGet ("MonitorData"), []);
%! ## "RootsFn" without "NumRoots" finds the roots of both functions.
%! init (tight{:}, "RootsFn", @(t, y) y - 0.5);
%! [s, t] = Halyx (10);
%! st = HalyxGetStats ();
%! assert ([s, st.RootInfo.roots'], [2, -1, 0]);
%! assert (t, log (2), 1e-6);
%! [s, t] = Halyx (10);
%! assert ([s, t], [2, log(4)], 1e-6);
%! ## HalyxFree twice does nothing the second time.
%! HalyxFree ();
%! assert (hxg_error_of (@() HalyxFree ()), "");
%! assert (mislocked ("hxg"), false);

%!test
%! ## A NaN that only trial steps meet is stepped around: y' = -sqrt(y)
%! ## is NaN below y = -1e-3 and reaches 0 at t = 2.
%! HalyxInit (@(t, y) -sqrt (abs (y)) + 0 / (y > -1e-3), "BDF", "Newton", 0, 1,
%!            HalyxSetOptions ("RelTol", 1e-6, "AbsTol", 1e-8));
%! [s, t, y] = Halyx (1.9);
%! HalyxFree ();
%! assert ([s, t], [0, 1.9]);
%! assert (y, 0.05^2, 1e-4);
