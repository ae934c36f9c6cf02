## User functions that fail, beyond the cases of test_callbacks.m: each
## kind of user function (right-hand side, root function, dense and band
## Jacobian, quadrature integrand, sensitivity right-hand side,
## Jacobian-vector product, preconditioner
## setup and solve, local and communication functions of the
## band-block-diagonal preconditioner, monitor) raising an error at once or after some calls (as a
## user's Ctrl-C would stop it), returning nothing, too few or too many
## values, values of the wrong class, or NaN; and a real interrupt. After
## each, the user's own error or a clear message reaches the user, the
## module is unlocked, and the next HalyxInit and solve give the results
## of a run without faults bit for bit.

%!function nothing (varargin)
%!  ## A user function that returns no value at all.
%!endfunction

%!function varargout = fail_on_call (n, f, varargin)
%!  ## Calls f, except on its n-th call, which raises the user's error.
%!  global FAULT_CALLS
%!  FAULT_CALLS += 1;
%!  if (FAULT_CALLS == n)
%!    error ("test:fault", "user function stopped at call %d", n);
%!  endif
%!  [varargout{1:max (1, nargout)}] = f (varargin{:});
%!endfunction

%!function [opts, good, what] = kind (name)
%!  ## The options that install a user function of the named kind, the good
%!  ## function of that kind, and the name the module gives it in messages.
%!  switch (name)
%!    case "rhs"
%!      opts = {};
%!      good = @(t, y) -y;
%!      what = "right-hand side function";
%!    case "root"
%!      opts = {"NumRoots", 1, "RootsFn"};
%!      good = @(t, y) y(1) - 0.5;
%!      what = "root function";
%!    case "djac"
%!      opts = {"JacobianFn"};
%!      good = @(t, y, fy) -eye (2);
%!      what = "Jacobian function";
%!    case "bjac"
%!      opts = {"LinearSolver", "Band", "UpperBwidth", 0, "LowerBwidth", 0, "JacobianFn"};
%!      good = @(t, y, fy) -ones (1, 2);
%!      what = "band Jacobian function";
%!    case "quad"
%!      opts = {};
%!      good = @(t, y) [y(1); y(2)^2];
%!      what = "quadrature function";
%!    case "jtv"
%!      opts = {"LinearSolver", "GMRES", "JacobianFn"};
%!      good = @(t, y, fy, v) -v;
%!      what = "Jacobian-vector product function";
%!    case "psol"
%!      opts = {"LinearSolver", "GMRES", "PrecType", "Left", "PrecSolveFn"};
%!      good = @(t, y, fy, r) r / 1.5;
%!      what = "preconditioner solve function";
%!    case "pset"
%!      opts = {"LinearSolver", "TFQMR", "PrecType", "Right", "PrecSolveFn", @(t, y, fy, r) r, "PrecSetupFn"};
%!      good = @(t, y, fy, jok, gamma) ! jok;
%!      what = "preconditioner setup function";
%!    case "gloc"
%!      opts = {"LinearSolver", "GMRES", "PrecType", "Left", "PrecModule", "BBDPre", "GlocalFn"};
%!      good = @(t, y) -y;
%!      what = "local function";
%!    case "gcom"
%!      opts = {"LinearSolver", "GMRES", "PrecType", "Left", "PrecModule", "BBDPre", ...
%!              "GlocalFn", @(t, y) -y, "GcommFn"};
%!      good = @(t, y) 0;
%!      what = "communication function";
%!    case "sens"
%!      opts = {};
%!      good = @(t, y, yd, yS) -yS - y;
%!      what = "sensitivity right-hand side function";
%!    case "monitor"
%!      opts = {"MonitorData", 1, "MonitorFn"};
%!      good = @(varargin) [];
%!      what = "monitor function";
%!  endswitch
%!endfunction

%!function status = setup (name, fun)
%!  ## The problem y' = -y, y(0) = [1; 2] with fun as the user function of
%!  ## the named kind (the right-hand side stays -y otherwise); the
%!  ## quadrature integrand gets two quadratures from 0.
%!  opts = kind (name);
%!  base = {"RelTol", 1e-8, "AbsTol", 1e-10};
%!  if (strcmp (name, "rhs"))
%!    status = HalyxInit (fun, "BDF", "Newton", 0, [1; 2], HalyxSetOptions (base{:}));
%!  elseif (strcmp (name, "quad"))
%!    HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1; 2], HalyxSetOptions (base{:}));
%!    status = HalyxQuadInit (fun, [0; 0]);
%!  elseif (strcmp (name, "sens"))
%!    HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1; 2], HalyxSetOptions (base{:}));
%!    status = HalyxSensInit (1, fun, [0; 0]);
%!  else
%!    status = HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1; 2], HalyxSetOptions (base{:}, opts{:}, fun));
%!  endif
%!endfunction

%!function r = solution (name, fun)
%!  ## Set-up and solve to t = 0.5 and 1 (to the root at log 2 for the root
%!  ## function), with the statistics that must repeat bit for bit.
%!  setup (name, fun);
%!  r = results (name, output_times (name));
%!endfunction

%!function r = results (name, tout)
%!  ## A solve to tout, with the statistics that must repeat bit for bit and
%!  ## the quadratures or sensitivities when the problem has them.
%!  yQ = [];
%!  if (strcmp (name, "quad") || strcmp (name, "sens"))
%!    [s, t, y, yQ] = Halyx (tout);
%!  else
%!    [s, t, y] = Halyx (tout);
%!  endif
%!  st = HalyxGetStats ();
%!  r = {s, t, y, st.nst, st.nfe, st.nsetups, yQ};
%!endfunction

%!function check_recovery (name, ref, label, msg)
%!  ## After a fault: the module is unlocked when the fault ended the call
%!  ## (msg is its error), and a new set-up and solve give the results of
%!  ## a run without faults bit for bit.
%!  assert (isempty (msg) || ! mislocked ("hxg"), "%s: the module is locked", label);
%!  [~, good] = kind (name);
%!  assert (isequal (solution (name, good), ref), "%s: results differ from a run without faults", label);
%!endfunction

%!function tout = output_times (name)
%!  ## A solve to t = 0.5 and 1; with the root function, only to its root
%!  ## at log 2.
%!  tout = [0.5 1];
%!  if (strcmp (name, "root"))
%!    tout = 1;
%!  endif
%!endfunction

%!test
%! ## Each kind of user function with each fault: the message that reaches
%! ## the user ("" when the call works), then a good set-up and solve.
%! raise = @(varargin) error ("test:fault", "fault in the user function");
%! bad_values = {
%!   "too few", {@(t, y) y(1), @(t, y) [], @(t, y, fy) -1, @(t, y, fy) -1, @(t, y) 1, @(t, y, fy, v) v(1), @(t, y, fy, r) [], @(t, y) y(1), @(t, y, yd, yS) yS(1)}, "(\\d+ values|a \\d+-by-\\d+ matrix); "
%!   "too many", {@(t, y) [y; 0], @(t, y) [1; 2], @(t, y, fy) -eye(3), @(t, y, fy) -ones(2), @(t, y) [y; y], @(t, y, fy, v) [v; v], @(t, y, fy, r) [r; 1], @(t, y) [y; 0], @(t, y, yd, yS) [yS, yS]}, "(\\d+ values|a \\d+-by-\\d+ matrix); "
%!   "string", {@(t, y) "ab", @(t, y) "a", @(t, y, fy) "abcd", @(t, y, fy) "ab", @(t, y) "ab", @(t, y, fy, v) "ab", @(t, y, fy, r) "ab", @(t, y) "ab", @(t, y, yd, yS) "ab"}, "a value of class char; "
%!   "cell", {@(t, y) {-y}, @(t, y) {1}, @(t, y, fy) {-eye(2)}, @(t, y, fy) {-ones(1, 2)}, @(t, y) {y}, @(t, y, fy, v) {v}, @(t, y, fy, r) {r}, @(t, y) {-y}, @(t, y, yd, yS) {yS}}, "a value of class cell; "
%!   "complex", {@(t, y) -y * 1i, @(t, y) 1i, @(t, y, fy) -eye(2) * 1i, @(t, y, fy) -ones(1, 2) * 1i, @(t, y) y * 1i, @(t, y, fy, v) v * 1i, @(t, y, fy, r) r * 1i, @(t, y) -y * 1i, @(t, y, yd, yS) yS + 1i}, "complex values; "
%!   "integer", {@(t, y) int32(-y), @(t, y) int8(1), @(t, y, fy) int16(-eye(2)), @(t, y, fy) uint8(ones(1, 2)), @(t, y) int32(y), @(t, y, fy, v) int32(v), @(t, y, fy, r) int8(r), @(t, y) int32(-y), @(t, y, yd, yS) int32(yS)}, "a value of class u?int\\d+; "
%! };
%! ## pset returns only jcur, which is read as a flag of truth; whatever a
%! ## monitor returns is its data; gcom returns only a flag.
%! names = {"rhs", "root", "djac", "bjac", "quad", "jtv", "psol", "gloc", "sens", "pset", "monitor", "gcom"};
%! checked = {"rhs", "root", "djac", "bjac", "quad", "jtv", "psol", "gloc", "sens"};
%! refs = cell (size (names));
%! for k = 1:numel (names)
%!   [~, good] = kind (names{k});
%!   refs{k} = solution (names{k}, good);
%! endfor
%! for k = 1:numel (names)
%!   [~, ~, what] = kind (names{k});
%!   ## An error at once: the user's message and identifier, for the
%!   ## monitor already from its first call in HalyxInit.
%!   [msg, id] = hxg_error_of (@() solution (names{k}, raise));
%!   assert (isequal ({msg, id}, {"fault in the user function", "test:fault"}), "%s: %s", names{k}, msg);
%!   check_recovery (names{k}, refs{k}, names{k}, msg);
%!   ## A function without outputs: Octave's own report; a monitor need not
%!   ## return anything.
%!   msg = hxg_error_of (@() solution (names{k}, @nothing));
%!   want = "nothing: function called with too many outputs";
%!   if (any (strcmp (names{k}, {"monitor", "gcom"})))
%!     want = "";
%!   endif
%!   assert (strcmp (msg, want), "%s: %s", names{k}, msg);
%!   check_recovery (names{k}, refs{k}, names{k}, msg);
%!   ## Results that cannot be used.
%!   for j = 1:rows (bad_values)
%!     if (! any (strcmp (names{k}, checked)))
%!       continue;
%!     endif
%!     label = sprintf ("%s, %s", names{k}, bad_values{j, 1});
%!     msg = hxg_error_of (@() solution (names{k}, bad_values{j, 2}{k}));
%!     assert (! isempty (regexp (msg, ["^Error using ==> Halyx\nThe " what " returned " bad_values{j, 3}], "once")),
%!             "%s: %s", label, msg);
%!     check_recovery (names{k}, refs{k}, label, msg);
%!   endfor
%! endfor
%! HalyxFree ();

%!test
%! ## NaN and Inf results are reported as such, with the time and the
%! ## first bad component, ahead of the integrator's failure that follows;
%! ## a root function has no second chance.
%! cases = {
%!   "rhs", @(t, y) [-y(1); NaN], "right-hand side function returned NaN in component 2 at t = 0\\."
%!   "djac", @(t, y, fy) [-1 0; 0 Inf], "Jacobian function returned Inf in component 4 at t = "
%!   "bjac", @(t, y, fy) [-1 -Inf], "band Jacobian function returned -Inf in component 2 at t = "
%!   "root", @(t, y) NaN, "root function returned NaN in component 1 at t = 0\\.$"
%!   "jtv", @(t, y, fy, v) [-v(1); NaN], "Jacobian-vector product function returned NaN in component 2 at t = "
%!   "psol", @(t, y, fy, r) [Inf; r(2)], "preconditioner solve function returned Inf in component 1 at t = "
%!   "gloc", @(t, y) [-y(1); NaN], "local function returned NaN in component 2 at t = "
%!   "sens", @(t, y, yd, yS) [NaN; yS(2)], "sensitivity right-hand side function returned NaN in component 1 at t = "
%! };
%! ref = solution ("rhs", @(t, y) -y);
%! for k = 1:rows (cases)
%!   msg = hxg_error_of (@() solution (cases{k, 1:2}));
%!   assert (! isempty (regexp (msg, ['^Error using ==> Halyx\nThe ' cases{k, 3}], "once")),
%!           "%s: %s", cases{k, 1}, msg);
%!   check_recovery ("rhs", ref, cases{k, 1}, msg);
%! endfor
%! HalyxFree ();

%!test
%! ## NaN values and flags of the quadrature integrand. A NaN is reported
%! ## with its time and component, with or without quadrature error
%! ## control, after the smaller steps it makes the integrator try; a negative flag
%! ## stops at once, a positive one every time fails the step after the
%! ## corrector-failure limit. The next set-up repeats a run without faults.
%! ref = solution ("quad", @(t, y) [y(1); y(2)^2]);
%! ctl = HalyxSetQuadOptions ("ErrControl", true, "RelTol", 1e-8, "AbsTol", 1e-10);
%! nan_after = @(t, y) [y(1) + merge(t > 0.3, NaN, 0); y(2)^2];
%! cases = {
%!   nan_after, [], "^Error using ==> Halyx\nThe quadrature function returned NaN in component 1 at t = \\S+\\.\n"
%!   nan_after, ctl, "^Error using ==> Halyx\nThe quadrature function returned NaN in component 1 at t = \\S+\\.\n"
%!   @(t, y) deal (y, -1), [], "^Error using ==> Halyx\nAt t = 0, the quadrature right-hand side routine failed in an unrecoverable manner\\.$"
%!   @(t, y) deal (y, (t > 0) * 3), [], "^Error using ==> Halyx\nAt t = 0 repeated recoverable quadrature right-hand side function errors\\.$"
%!   @(t, y) deal (y, 1), [], "^Error using ==> Halyx\nThe quadrature right-hand side routine failed at the first call\\.$"
%! };
%! for k = 1:rows (cases)
%!   [fQ, qopts, want] = cases{k, :};
%!   setup ("quad", {fQ, 2});
%!   if (! isempty (qopts))
%!     HalyxQuadReInit ([0; 0], qopts);
%!   endif
%!   [msg, r] = deal (hxg_error_of (@() results ("quad", [0.5 1])), {});
%!   if (isempty (want))
%!     assert (msg, "");
%!     r = results ("quad", 2);
%!     assert (isnan (r{7}(1)) && ! isnan (r{7}(2)), "case %d", k);
%!     assert (r{3}, [1; 2] * exp (-2), 1e-6);
%!   else
%!     assert (! isempty (regexp (msg, want, "once")), "case %d: %s", k, msg);
%!   endif
%!   check_recovery ("quad", ref, sprintf ("quad case %d", k), msg);
%! endfor
%! HalyxFree ();

%!test
%! ## NaN values and flags of the sensitivity right-hand side, with and
%! ## without sensitivity error control: a NaN is reported with its time
%! ## and component, a negative flag stops at once, a positive one at the
%! ## first call or every time ends the solve with the integrator's report.
%! ## The next set-up repeats a run without faults.
%! [~, good] = kind ("sens");
%! ref = solution ("sens", good);
%! nan_after = @(t, y, yd, yS) -yS - y + [merge(t > 0.3, NaN, 0); 0];
%! cases = {
%!   nan_after, true, "^Error using ==> Halyx\nThe sensitivity right-hand side function returned NaN in component 1 at t = \\S+\\.\n"
%!   nan_after, false, "^Error using ==> Halyx\nThe sensitivity right-hand side function returned NaN in component 1 at t = \\S+\\.\n"
%!   @(t, y, yd, yS) deal (-yS, -1), true, "^Error using ==> Halyx\nAt t = 0, the sensitivity right-hand side routine failed in an unrecoverable manner\\.$"
%!   @(t, y, yd, yS) deal (-yS, 1), true, "^Error using ==> Halyx\nThe sensitivity right-hand side routine failed at the first call\\.$"
%!   @(t, y, yd, yS) deal (-yS, (t > 0) * 3), true, "^Error using ==> Halyx\nAt t = \\S+ repeated recoverable sensitivity right-hand side function errors\\.$"
%!   @(t, y, yd, yS) deal (-yS, (t > 0) * 3), false, "^Error using ==> Halyx\nAt t = \\S+ repeated recoverable sensitivity right-hand side function errors\\.$"
%! };
%! for k = 1:rows (cases)
%!   [fS, errcon, want] = cases{k, :};
%!   setup ("sens", {fS, 2});
%!   HalyxSensReInit ([0; 0], HalyxSetFSAOptions ("ErrControl", errcon));
%!   msg = hxg_error_of (@() results ("sens", [0.5 1]));
%!   assert (! isempty (regexp (msg, want, "once")), "case %d: %s", k, msg);
%!   check_recovery ("sens", ref, sprintf ("sens case %d", k), msg);
%! endfor
%! HalyxFree ();

%!test
%! ## An error after some calls stops the solve in the middle of a step,
%! ## as a user's Ctrl-C would: at the second call, half-way and at the
%! ## last call of a run without faults. The user gets the error; the same
%! ## problem then goes on correctly from where it stopped, and its
%! ## re-initialization and a new HalyxInit repeat the run without faults
%! ## bit for bit.
%! global FAULT_CALLS
%! base = {"RelTol", 1e-8, "AbsTol", 1e-10};
%! names = {"rhs", "root", "djac", "bjac", "quad", "jtv", "psol", "pset", "monitor", "gloc", "gcom", "sens"};
%! for k = 1:numel (names)
%!   [opts, good] = kind (names{k});
%!   FAULT_CALLS = 0;
%!   ref = solution (names{k}, @(varargin) fail_on_call (Inf, good, varargin{:}));
%!   total = FAULT_CALLS;
%!   assert (isequal (solution (names{k}, good), ref));
%!   for n = unique ([min(2, total), ceil(total / 2), total])
%!     label = sprintf ("%s, call %d of %d", names{k}, n, total);
%!     FAULT_CALLS = 0;
%!     [msg, id] = hxg_error_of (@() solution (names{k}, @(varargin) fail_on_call (n, good, varargin{:})));
%!     assert (isequal ({msg, id}, {sprintf("user function stopped at call %d", n), "test:fault"}),
%!             "%s: %s", label, msg);
%!     assert (FAULT_CALLS == n && ! mislocked ("hxg"), label);
%!     ## The problem goes on; its function no longer fails.
%!     r = results (names{k}, 1);
%!     [s, t, y] = r{1:3};
%!     if (strcmp (names{k}, "root") && s == 2)
%!       assert (abs (t - log (2)) < 1e-7, label);
%!     else
%!       assert (s == 0 && t == 1 && norm (y - [1; 2] * exp (-1)) < 1e-6, label);
%!     endif
%!     if (strcmp (names{k}, "rhs"))
%!       assert (HalyxReInit (0, [1; 2], HalyxSetOptions (base{:})), 0);
%!     elseif (strcmp (names{k}, "quad"))
%!       assert (HalyxReInit (0, [1; 2], HalyxSetOptions (base{:})), 0);
%!       assert (HalyxQuadReInit ([0; 0]), 0);
%!     elseif (strcmp (names{k}, "sens"))
%!       assert (HalyxReInit (0, [1; 2], HalyxSetOptions (base{:})), 0);
%!       assert (HalyxSensReInit ([0; 0]), 0);
%!     else
%!       assert (HalyxReInit (0, [1; 2], HalyxSetOptions (base{:}, opts{:}, good)), 0);
%!     endif
%!     assert (isequal (results (names{k}, output_times (names{k})), ref), "%s: re-initialization", label);
%!     assert (isequal (solution (names{k}, good), ref), "%s: new set-up", label);
%!   endfor
%! endfor
%! HalyxFree ();
%! clear -global FAULT_CALLS

%!test
%! ## The same stop through the module itself: the user's identifier, and
%! ## the message after the module's prefix.
%! global FAULT_CALLS
%! FAULT_CALLS = 0;
%! hxg (1, @(t, y) fail_on_call (5, @(t, y) -y, t, y), "BDF", "Newton", 0, [1; 2], struct ());
%! try
%!   [s, t, y] = hxg (20, 1, "Normal");
%!   error ("no error");
%! catch err
%!   assert ({err.identifier, err.message}, {"test:fault", "hxg: user function stopped at call 5"});
%! end_try_catch
%! assert (mislocked ("hxg"), false);
%! hxg (40);
%! clear -global FAULT_CALLS

%!test
%! ## A real interrupt (SIGINT, as Ctrl-C sends it) during a long solve, in
%! ## an interactive Octave of its own: the solve stops, the module is
%! ## unlocked, the problem goes on correctly, and a new HalyxInit repeats
%! ## a run without interrupt bit for bit.
%! octave = fullfile (OCTAVE_HOME (), "bin", "octave-cli");
%! script = [tempname() ".m"];
%! fid = fopen (script, "w");
%! fprintf (fid, "addpath ('%s'); addpath ('%s');\n", fileparts (which ("hxg")),
%!          fileparts (which ("HalyxInit")));
%! fprintf (fid, "%s\n",
%!   "global N; N = 0;",
%!   "function yd = f (t, y)",
%!   "  global N",
%!   "  N++;",
%!   "  if (N == 50) kill (getpid (), 2); endif",
%!   "  yd = [y(2); -y(1)];",
%!   "endfunction",
%!   "opts = HalyxSetOptions ('RelTol', 1e-8, 'AbsTol', 1e-10, 'MaxNumSteps', 1e6);",
%!   "HalyxInit (@(t, y) [y(2); -y(1)], 'Adams', 'Functional', 0, [1; 0], opts);",
%!   "[~, ~, y_ref] = Halyx (50); nfe_ref = HalyxGetStats ().nfe;",
%!   "HalyxInit (@f, 'Adams', 'Functional', 0, [1; 0], opts);");
%! fclose (fid);
%! ## The interrupt ends the command on the second line; the prompt comes
%! ## back and the next lines report.
%! commands = sprintf ("%s\n", ["source ('" script "');"],
%!   "[s, t, y] = Halyx (50);",
%!   "printf ('STOPPED %d %d\\n', N < nfe_ref, mislocked ('hxg'));",
%!   "[s, t, y] = Halyx (50);",
%!   "printf ('CONTINUED %d %.3g\\n', s, norm (y - [cos(50); -sin(50)]));",
%!   "HalyxInit (@(t, y) [y(2); -y(1)], 'Adams', 'Functional', 0, [1; 0], opts);",
%!   "[~, ~, y] = Halyx (50);",
%!   "printf ('FRESH %d\\n', isequal (y, y_ref) && HalyxGetStats ().nfe == nfe_ref);",
%!   "HalyxFree ();");
%! input = [tempname() ".txt"];
%! fid = fopen (input, "w");
%! fputs (fid, commands);
%! fclose (fid);
%! [status, out] = system (sprintf ("'%s' --norc -H -i --no-window-system < '%s' 2>&1", octave, input));
%! unlink (script);
%! unlink (input);
%! assert (status, 0);
%! assert (! isempty (regexp (out, 'STOPPED 1 0', "once")), "%s", out);
%! err = str2double (regexp (out, 'CONTINUED 0 (\S+)', "tokens", "once"));
%! assert (err < 1e-5, "%s", out);
%! assert (! isempty (regexp (out, 'FRESH 1', "once")), "%s", out);
