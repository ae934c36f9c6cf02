## The module prepares the usual set-up inputs itself (modes "SetOptions"
## and "Prepare"): what it gives must be what the front end's interpreted
## code gives for the same inputs, which it still runs for all others.

%!function [a, b] = hxg_prep_two (t, y)
%!  a = -y;
%!  b = 0;
%!endfunction

%!function [a, b, c, d] = hxg_prep_four (t, y)
%!  [a, b, c, d] = deal (-y, 0, [], []);
%!endfunction

%!function varargout = hxg_prep_any (t, y)
%!  varargout = {-y};
%!endfunction

%!function dir = hxg_prep_front_end_copy ()
%!  ## The front end's own conversion of user functions, callable here.
%!  private = fullfile (fileparts (which ("HalyxInit")), "private");
%!  dir = tempname ();
%!  mkdir (dir);
%!  for f = {"hxg_callable.m", "hxg_fail.m", "hxg_mode.m"}
%!    copyfile (fullfile (private, f{1}), dir);
%!  endfor
%!  addpath (dir);
%!endfunction

%!test
%! ## {who, option or function, the function, linear solver}: the dispatchers'
%! ## form {fun, nout, nin} from the module and from the front end.
%! cases = {
%!   "HalyxInit", "ODEFUN", @(t, y) -y, ""
%!   "HalyxInit", "ODEFUN", @(t, y) hxg_prep_two (t, y), ""
%!   "HalyxInit", "ODEFUN", @(t, y) hxg_prep_four (t, y), ""
%!   "HalyxInit", "ODEFUN", @(t, y) hxg_prep_any (t, y), ""
%!   "HalyxInit", "ODEFUN", @(t, y) HalyxInitB (t, y), ""
%!   "HalyxInit", "ODEFUN", @(t, y) sin (y), ""
%!   "HalyxInit", "ODEFUN", @(t, y, hxg_prep_two) hxg_prep_two (t, y), ""
%!   "HalyxInit", "ODEFUN", @ (t,y)hxg_prep_two(t, y), ""
%!   "HalyxInit", "ODEFUN", @hxg_prep_two, ""
%!   "HalyxInit", "ODEFUN", @hxg_prep_any, ""
%!   "HalyxInit", "ODEFUN", @(varargin) 1, ""
%!   "HalyxInit", "ODEFUN", @(t, y, data) y, ""
%!   "HalyxInit", "ODEFUN", @sin, ""
%!   "HalyxInitB", "FB", @(t, y, yB) yB, ""
%!   "HalyxInit", "JacobianFn", @(t, y) -1, "Dense"
%!   "HalyxInit", "JacobianFn", @(t, y, fy) hxg_prep_two (t, y), "Band"
%!   "HalyxInit", "JacobianFn", @(t, y, fy, v) v, "GMRES"
%!   "HalyxInitB", "JacobianFn", @(t, y, yB, fyB) 1, "Dense"
%!   "HalyxInit", "RootsFn", @(t, y, data) y, ""
%!   "HalyxInitB", "MonitorFn", @(call, t, y, yQ, yS) [], ""
%!   "HalyxInit", "PrecSetupFn", @(t, y, fy, jok, gamma) true, "TFQMR"
%!   "HalyxInit", "PrecSolveFn", @(t, y, fy, r, data) r, "BiCGStab"
%!   "HalyxInitB", "PrecSolveFn", @(t, y, yB, fyB, rB) rB, "GMRES"
%!   "HalyxInitB", "JacobianFn", @(t, y, yB, fyB, vB) vB, "TFQMR"
%!   "HalyxInitB", "GcommFn", @(t, y, yB) 0, "GMRES"
%! };
%! dir = hxg_prep_front_end_copy ();
%! unwind_protect
%!   table = hxg (50);
%!   for k = 1:rows (cases)
%!     [who, what, fun, solver] = cases{k, :};
%!     row = table(strcmp ({table.name}, what));
%!     if (isempty (row))
%!       p = hxg (52, who, {"integrator", "linear solver"}, [], {0, 1}, fun, what);
%!       want = hxg_callable (fun, who, what, 1);
%!       got = @() p{4};
%!     else
%!       opts = struct (lower (what), {fun}, "LinearSolver", solver, "NumRoots", 1);
%!       p = hxg (52, who, {"integrator", "linear solver"}, opts, {0, 1});
%!       krylov = any (strcmp (solver, {"GMRES", "BiCGStab", "TFQMR"}));
%!       want = hxg_callable (fun, who, what, row.results, krylov);
%!       got = @() p{1}.(what);
%!     endif
%!     assert (iscell (p) && isequal (got (), want), "case %d (%s)", k, func2str (fun));
%!   endfor
%! unwind_protect_cleanup
%!   rmpath (dir);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (dir, "s");
%! end_unwind_protect

%!test
%! ## The completed inputs: the names put right, values passed on as they
%! ## are, the last of repeated names kept, initial values as a column; a
%! ## set-up gets the options that are set, in the table's order, and the
%! ## options asked for alone are the setters' whole structure.
%! data = struct ("k", {1, 2});
%! o = HalyxSetOptions ("UserData", {data}, "reltol", 1, "RELTOL", 2);
%! given = struct ("MaxNumSteps", 5, "userdata", data, "maxnumsteps", 7, "RelTol", []);
%! p = hxg (52, "HalyxInit", {"integrator", "linear solver"}, given, {0, [1 2 3]});
%! [opts, t0, y0] = p{:};
%! assert (fieldnames (opts), {"UserData"; "MaxNumSteps"});
%! assert ({o.UserData, o.RelTol, opts.UserData, opts.MaxNumSteps, t0, y0},
%!         {{data}, 2, data, 7, 0, [1; 2; 3]});
%! whole = hxg (52, "HalyxInit", {"integrator", "linear solver"}, given, {}){1};
%! assert (fieldnames (whole), fieldnames (o));
%! assert ({whole.UserData, whole.MaxNumSteps, whole.RelTol}, {data, 7, []});
%! q = hxg (52, "HalyxQuadInit", {"quadrature"}, [], {[4 5]}, @(t, y) y, "FQ");
%! assert (q(2:3), {[], [4; 5]});
%! assert (fieldnames (hxg (52, "HalyxQuadInit", {"quadrature"}, [], {}){1}),
%!         fieldnames (HalyxSetQuadOptions ()));

%!test
%! ## A set-up that the module prepares solves as one that the front end
%! ## prepares (a function given by name), count for count.
%! A = [-1 0.5; 0 -2];
%! opts = HalyxSetOptions ("RelTol", 1e-8, "JacobianFn", @(t, y, fy) A);
%! HalyxInit (@hxg_prep_two, "BDF", "Newton", 0, [1; 1], opts);
%! [s1, t1, y1] = Halyx ([0.5 1]);
%! st1 = HalyxGetStats ();
%! HalyxInit ("hxg_prep_two", "BDF", "Newton", 0, [1; 1], opts);
%! [s2, t2, y2] = Halyx ([0.5 1]);
%! st2 = HalyxGetStats ();
%! HalyxFree ();
%! assert (isequal ({s1, t1, y1, st1}, {s2, t2, y2, st2}));

%!test
%! ## The one-call set-up (mode 53) answers [] where its inputs are not the
%! ## usual ones, and the problem set up before is left as it was.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, HalyxSetOptions ("RelTol", 1e-6));
%! [status, done] = hxg (53, "HalyxInit", {"integrator", "linear solver"}, [], {0, NaN},
%!                       @(t, y) 2 * y, "ODEFUN", "BDF", "Newton");
%! assert ({status, done}, {[], false});
%! assert (isempty (hxg (53, "HalyxInit")));
%! [s, t, y] = Halyx (1);
%! HalyxFree ();
%! assert ([s, t], [0, 1]);
%! assert (y, exp (-1), 1e-4);
