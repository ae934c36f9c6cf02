## The module runs its own compiled dispatchers (the hxg_*.oct files beside
## hxg.mex) in process instead of calling them by name; a dispatcher of
## another file that comes first on the path is still called. Every kind
## of user function must give the same results, errors and identifiers
## either way: each case of the table runs once as usual and once with
## copies of the compiled dispatchers in a folder first on the path, which
## the module then calls by name. Octave's profiler tells which
## dispatchers were called by name.

%!function files = dispatcher_files ()
%!  ## The module's compiled dispatchers.
%!  files = glob (fullfile (fileparts (which ("hxg")), "hxg_*.oct"));
%!  assert (numel (files), 22);
%!endfunction

%!function dir = dispatcher_copies ()
%!  ## A new folder with copies of the module's compiled dispatchers.
%!  dir = tempname ();
%!  mkdir (dir);
%!  for k = 1:numel (files = dispatcher_files ())
%!    [ok, msg] = copyfile (files{k}, dir);
%!    assert (ok, msg);
%!  endfor
%!endfunction

%!function remove_folder (dir)
%!  if (any (strcmp (strsplit (path (), pathsep ()), dir)))
%!    rmpath (dir);
%!  endif
%!  confirm_recursive_rmdir (false, "local");
%!  rmdir (dir, "s");
%!endfunction

%!function [r, called] = outcome (run)
%!  ## The outputs of run, or the identifier and message of its error, and
%!  ## the dispatchers that were called by name meanwhile.
%!  r = struct ("out", {{}}, "identifier", "", "message", "");
%!  profile clear;
%!  profile on;
%!  try
%!    r.out = run ();
%!  catch err
%!    r.identifier = err.identifier;
%!    r.message = err.message;
%!  end_try_catch
%!  profile off;
%!  HalyxFree ();
%!  names = {profile("info").FunctionTable.FunctionName};
%!  [~, dispatchers] = cellfun (@fileparts, dispatcher_files (), "uniformoutput", false);
%!  called = sort (names(ismember (names, dispatchers)));
%!endfunction

%!function [mine, copies, by_name, by_name_copies] = both_ways (run)
%!  ## The outcome of run with the module's own dispatchers, then with the
%!  ## copies first on the path.
%!  [mine, by_name] = outcome (run);
%!  dir = dispatcher_copies ();
%!  unwind_protect
%!    addpath (dir);
%!    [copies, by_name_copies] = outcome (run);
%!  unwind_protect_cleanup
%!    remove_folder (dir);
%!  end_unwind_protect
%!endfunction

%!function out = forward_direct ()
%!  ## Dense Jacobian, root, quadrature and monitor; the right-hand side
%!  ## counts its calls in the user data it returns.
%!  A = [-1, 0.5; 0.2, -2];
%!  count = @(d) setfield (d, "calls", d.calls + 1);
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10,
%!                          "UserData", struct ("A", A, "calls", 0),
%!                          "LinearSolver", "Dense", "JacobianFn", @(t, y, fy, d) d.A,
%!                          "NumRoots", 1, "RootsFn", @(t, y, d) y(1) - 0.5,
%!                          "MonitorFn", @(call, t, y, yQ, yS, md) [md; call, t],
%!                          "MonitorData", [-1, 0]);
%!  HalyxInit ({@(t, y, d) deal(d.A * y, 0, count (d)), 3}, "BDF", "Newton", 0, [1; 1], opts);
%!  HalyxQuadInit (@(t, y, d) y .^ 2, [0; 0]);
%!  [s1, t1, y1, q1] = Halyx (2, "Normal");
%!  [s2, t2, y2, q2] = Halyx (2, "Normal");
%!  out = {s1, t1, y1, q1, s2, t2, y2, q2, HalyxGetStats(), HalyxGet("UserData"), ...
%!         HalyxGet("MonitorData")};
%!endfunction

%!function out = forward_band ()
%!  n = 5;
%!  A = diag (-2 * ones (n, 1)) + diag (ones (n - 1, 1), 1) + diag (ones (n - 1, 1), -1);
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "LinearSolver", "Band",
%!                          "UpperBwidth", 1, "LowerBwidth", 1,
%!                          "JacobianFn", @(t, y, fy) repmat ([1; -2; 1], 1, n));
%!  HalyxInit (@(t, y) A * y, "BDF", "Newton", 0, (1:n)', opts);
%!  [s, t, y] = Halyx (1);
%!  out = {s, t, y, HalyxGetStats()};
%!endfunction

%!function out = forward_krylov (precondition)
%!  ## GMRES with the user's product and preconditioner (which keeps P in
%!  ## the user data), or with the band-block-diagonal preconditioner.
%!  A = [-2, 1, 0; 1, -2, 1; 0, 1, -2];
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "LinearSolver", "GMRES",
%!                          "PrecType", "Left", "UserData", struct ("A", A, "P", ones (3, 1)));
%!  if (strcmp (precondition, "user"))
%!    pset = @(t, y, fy, jok, gamma, d) deal (true, 0, setfield (d, "P", 1 - gamma * diag (d.A)));
%!    opts = HalyxSetOptions (opts, "JacobianFn", @(t, y, fy, v, d) d.A * v,
%!                            "PrecSetupFn", {pset, 3}, "PrecSolveFn", @(t, y, fy, r, d) r ./ d.P);
%!  else
%!    opts = HalyxSetOptions (opts, "PrecModule", "BBDPre", "UpperBwidthDQ", 1,
%!                            "LowerBwidthDQ", 1, "UpperBwidth", 1, "LowerBwidth", 1,
%!                            "GlocalFn", @(t, y, d) d.A * y, "GcommFn", @(t, y, d) 0);
%!  endif
%!  HalyxInit (@(t, y, d) d.A * y, "BDF", "Newton", 0, [1; 2; 3], opts);
%!  [s, t, y] = Halyx (1);
%!  out = {s, t, y, HalyxGetStats(), HalyxGet("UserData")};
%!endfunction

%!function out = forward_sens ()
%!  p = 2;
%!  HalyxInit (@(t, y) -p * y, "BDF", "Newton", 0, 1, HalyxSetOptions ("RelTol", 1e-8));
%!  HalyxSensInit (1, @(t, y, yd, yS) -p * yS - y, 0);
%!  [s, t, y, yS] = Halyx (1);
%!  out = {s, t, y, yS, HalyxGetStats()};
%!endfunction

%!function A = adjoint_forward (opts)
%!  ## A checkpointed forward pass of y' = A y.
%!  A = [-1, 0.5, 0; 0.2, -2, 0.3; 0, 0.1, -0.5];
%!  HalyxInit (@(t, y) A * y, "BDF", "Newton", 0, [1; 2; -1], opts);
%!  HalyxAdjInit (10, "Hermite");
%!  Halyx (1);
%!endfunction

%!function out = adjoint_direct ()
%!  ## A dense backward Jacobian, a backward quadrature and monitor.
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%!  A = adjoint_forward (opts);
%!  dense = HalyxSetOptions (opts, "LinearSolver", "Dense", "JacobianFn", @(t, y, yB, fyB) -A',
%!                           "MonitorFn", @(call, idxB, t, yB, yQB, md) [md; call, t],
%!                           "MonitorData", [-1, 0]);
%!  i1 = HalyxInitB (@(t, y, yB) -A' * yB, "BDF", "Newton", 1, [1; -1; 2], dense);
%!  HalyxQuadInitB (i1, @(t, y, yB) yB' * y, 0);
%!  [s, t, yB, yQB] = HalyxB (0);
%!  out = {s, t, yB, yQB, HalyxGetStatsB(i1)};
%!endfunction

%!function out = adjoint_krylov ()
%!  ## The backward product and preconditioner, the band-block-diagonal
%!  ## preconditioner and the band Jacobian of three backward problems.
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%!  A = adjoint_forward (opts);
%!  psetB = @(t, y, yB, fyB, jok, gamma, d) deal (true, 0, 1 + gamma * diag (A));
%!  user = HalyxSetOptions (opts, "LinearSolver", "GMRES", "PrecType", "Left", "UserData", 1,
%!                          "JacobianFn", @(t, y, yB, fyB, vB, d) -A' * vB,
%!                          "PrecSetupFn", {psetB, 3}, "PrecSolveFn", @(t, y, yB, fyB, rB, d) rB ./ d);
%!  i1 = HalyxInitB (@(t, y, yB, d) -A' * yB, "BDF", "Newton", 1, [1; -1; 2], user);
%!  bbd = HalyxSetOptions (opts, "LinearSolver", "GMRES", "PrecType", "Left",
%!                         "PrecModule", "BBDPre", "UpperBwidthDQ", 1, "LowerBwidthDQ", 1,
%!                         "UpperBwidth", 1, "LowerBwidth", 1,
%!                         "GlocalFn", @(t, y, yB) -A' * yB, "GcommFn", @(t, y, yB) 0);
%!  i2 = HalyxInitB (@(t, y, yB) -A' * yB, "BDF", "Newton", 1, [2; 1; 0], bbd);
%!  D = diag ([-1; -2; -3]);
%!  band = HalyxSetOptions (opts, "LinearSolver", "Band", "UpperBwidth", 1, "LowerBwidth", 1,
%!                          "JacobianFn", @(t, y, yB, fyB) [0, 0, 0; -1, -2, -3; 0, 0, 0]);
%!  i3 = HalyxInitB (@(t, y, yB) D * yB + y, "BDF", "Newton", 1, [1; 1; 1], band);
%!  [s, t, yB] = HalyxB (0);
%!  out = {s, t, yB, HalyxGetStatsB(i1), HalyxGetStatsB(i2), HalyxGetStatsB(i3)};
%!endfunction

%!function out = adjoint_sens_dependent ()
%!  ## Backward functions that read the forward sensitivities.
%!  p = 2;
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%!  HalyxInit (@(t, y) -p * y, "BDF", "Newton", 0, 1, opts);
%!  HalyxSensInit (1, @(t, y, yd, yS) -p * yS - y, 0);
%!  HalyxAdjInit (10, "Polynomial");
%!  [~, ~, ~, ~] = Halyx (1);
%!  sensB = HalyxSetOptions (opts, "SensDependent", true);
%!  i1 = HalyxInitB (@(t, y, yS, yB) [p * yB(1); yB(1) * yS], "BDF", "Newton", 1, [1; 0], sensB);
%!  HalyxQuadInitB (i1, @(t, y, yS, yB) yB(1) * yS, 0, HalyxSetQuadOptions ("SensDependent", true));
%!  [s, t, yB, yQB] = HalyxB (0);
%!  out = {s, t, yB, yQB, HalyxGetStatsB(i1)};
%!endfunction

%!function out = plain_solve ()
%!  HalyxInit (@(t, y) [y(2); -y(1)], "Adams", "Functional", 0, [1; 0],
%!             HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
%!  [s, t, y] = Halyx (3);
%!  out = {s, t, y, HalyxGetStats()};
%!endfunction

%!function v = stop_after (when, t, v, id)
%!  ## v, until t passes when.
%!  if (t > when)
%!    error (id, "stopped at t = %g", t);
%!  endif
%!endfunction

%!function out = failing_rhs ()
%!  HalyxInit (@(t, y) stop_after (0.5, t, -y, "mine:rhs"), "BDF", "Newton", 0, [1; 2]);
%!  [s, t, y] = Halyx (1);
%!  out = {s, t, y};
%!endfunction

%!function out = bad_cell ()
%!  ## A cell that the front end would not build, given to the module as it
%!  ## is: the dispatcher's own error.
%!  hxg (1, {@(t, y) -y}, "BDF", "Newton", 0, 1, struct ());
%!  [s, t, y] = hxg (20, 1, "Normal");
%!  out = {s, t, y};
%!endfunction

%!function out = failing_backward ()
%!  opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%!  A = adjoint_forward (opts);
%!  HalyxInitB (@(t, y, yB) stop_after (-0.5, -t, -A' * yB, "mine:fB"),
%!              "BDF", "Newton", 1, [1; -1; 2], opts);
%!  [s, t, yB] = HalyxB (0);
%!  out = {s, t, yB};
%!endfunction

%!test
%! ## Each case: the dispatchers it calls, and for a failing case the
%! ## identifier of its error ("" for none) and a part of its message.
%! cases = {
%!   @forward_direct, {"hxg_djac", "hxg_monitor", "hxg_rhs", "hxg_rhsQ", "hxg_root"}, "", ""
%!   @forward_band, {"hxg_bjac", "hxg_rhs"}, "", ""
%!   @() forward_krylov ("user"), {"hxg_jtv", "hxg_pset", "hxg_psol", "hxg_rhs"}, "", ""
%!   @() forward_krylov ("bbd"), {"hxg_gcom", "hxg_gloc", "hxg_rhs"}, "", ""
%!   @forward_sens, {"hxg_rhs", "hxg_rhsS"}, "", ""
%!   @adjoint_direct, {"hxg_djacB", "hxg_monitorB", "hxg_rhs", "hxg_rhsB", "hxg_rhsQB"}, "", ""
%!   @adjoint_krylov, {"hxg_bjacB", "hxg_gcomB", "hxg_glocB", "hxg_jtvB", "hxg_psetB", ...
%!                     "hxg_psolB", "hxg_rhs", "hxg_rhsB"}, "", ""
%!   @adjoint_sens_dependent, {"hxg_rhs", "hxg_rhsB", "hxg_rhsQB", "hxg_rhsS"}, "", ""
%!   @failing_rhs, {"hxg_rhs"}, "mine:rhs", "stopped at t = "
%!   @bad_cell, {"hxg_rhs"}, "halyxs:hxg_rhs", "a user function cell must be"
%!   @failing_backward, {"hxg_rhs", "hxg_rhsB"}, "mine:fB", "stopped at t = -"
%! };
%! for k = 1:rows (cases)
%!   [run, dispatchers, id, msg] = cases{k, :};
%!   label = func2str (run);
%!   [mine, copies, by_name, by_name_copies] = both_ways (run);
%!   assert (isequal (mine, copies), "%s: the outcomes differ", label);
%!   assert (isempty (by_name), "%s: called by name: %s", label, strjoin (by_name));
%!   assert (isequal (by_name_copies, dispatchers), "%s: copies called: %s", label,
%!           strjoin (by_name_copies));
%!   assert (strcmp (mine.identifier, id), "%s: error %s", label, mine.identifier);
%!   assert (isempty (msg) || ! isempty (strfind (mine.message, msg)), "%s: %s", label,
%!           mine.message);
%!   assert (isempty (id) == ! isempty (mine.out), label);
%! endfor
%! assert (mislocked ("hxg"), false);

%!test
%! ## A dispatcher file that the user puts first on the path is called for
%! ## every evaluation, gives what the module's own gives, and is no longer
%! ## called once it is off the path.
%! global hxg_forwarder_calls
%! hxg_forwarder_calls = 0;
%! dir = tempname ();
%! mkdir (dir);
%! fid = fopen (fullfile (dir, "hxg_rhs.m"), "w");
%! fputs (fid, ["function [r, flag, data] = hxg_rhs (t, y, fct, data)\n", ...
%!              "  global hxg_forwarder_calls\n", ...
%!              "  hxg_forwarder_calls += 1;\n", ...
%!              "  r = fct{1} (t, y);\n", ...
%!              "  flag = 0;\n", ...
%!              "  data = [];\n", ...
%!              "endfunction\n"]);
%! fclose (fid);
%! unwind_protect
%!   addpath (dir);
%!   forwarded = outcome (@plain_solve);
%!   rmpath (dir);
%!   calls = hxg_forwarder_calls;
%!   own = outcome (@plain_solve);
%! unwind_protect_cleanup
%!   remove_folder (dir);
%! end_unwind_protect
%! after = hxg_forwarder_calls;
%! clear -global hxg_forwarder_calls
%! assert (calls > 0 && calls == forwarded.out{end}.nfe);
%! assert (after, calls);
%! assert (own, forwarded);
