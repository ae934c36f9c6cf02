## User functions called back by the module: the calling convention, user
## data replaced by one function and seen by the others, flags, the
## monitor, and user functions that fail or return unusable results.

%!function [ydot, flag, data] = counting_rhs (t, y, data)
%!  global RHS_CALLS
%!  RHS_CALLS += 1;
%!  data.count += 1;
%!  ydot = -data.k * y;
%!  flag = 0;
%!endfunction

%!function [g, flag, data] = checking_root (t, y, data)
%!  global RHS_CALLS ROOT_SAW_ALL
%!  ROOT_SAW_ALL = ROOT_SAW_ALL && data.count == RHS_CALLS;
%!  g = y(1) - 0.25;
%!  flag = 0;
%!endfunction

%!function [J, flag, data] = checking_jac (t, y, fy, data)
%!  global RHS_CALLS JAC_SAW_ALL
%!  JAC_SAW_ALL = JAC_SAW_ALL && data.count == RHS_CALLS;
%!  J = -data.k * eye (numel (y));
%!  flag = 0;
%!  data = [];   # empty: the data stays as it is
%!endfunction

%!function data = logging_monitor (call, t, y, yQ, yS, data)
%!  global MON_LOG
%!  MON_LOG(end+1, :) = [call, t, y(1), data.calls];
%!  data.calls += 1;
%!endfunction

%!function msg = error_of (f)
%!  msg = "";
%!  try
%!    f ();
%!  catch err
%!    msg = err.message;
%!  end_try_catch
%!endfunction

%!function ydot = named_rhs (t, y)
%!  ydot = -2 * y;
%!endfunction

%!function [ydot, flag] = flaky_rhs (t, y, bad_flag)
%!  ## Fails once, on the 20th call.
%!  global RHS_CALLS
%!  RHS_CALLS += 1;
%!  ydot = -y;
%!  flag = 0;
%!  if (RHS_CALLS == 20)
%!    flag = bad_flag;
%!    ydot = [];
%!  endif
%!endfunction

%!function ydot = failing_rhs (t, y, n)
%!  global RHS_CALLS
%!  RHS_CALLS += 1;
%!  if (RHS_CALLS == n)
%!    error ("test:rhs", "right-hand side failed at call %d", n);
%!  endif
%!  ydot = [y(2); -y(1)];
%!endfunction

%!test
%! ## User data returned by the right-hand side replaces the problem's data
%! ## at once and is what the root and Jacobian functions receive; an empty
%! ## third output keeps it.
%! global RHS_CALLS ROOT_SAW_ALL JAC_SAW_ALL
%! RHS_CALLS = 0; ROOT_SAW_ALL = true; JAC_SAW_ALL = true;
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "UserData", struct ("count", 0, "k", 1),
%!                         "NumRoots", 1, "RootsFn", @checking_root, "JacobianFn", @checking_jac);
%! HalyxInit (@counting_rhs, "BDF", "Newton", 0, 1, opts);
%! [s, t, y] = Halyx (2);
%! assert (s, 2);
%! assert (t, log (4), 1e-7);
%! [s, t, y] = Halyx (2);
%! assert ([s, t], [0, 2]);
%! assert (y, exp (-2), 1e-7);
%! st = HalyxGetStats ();
%! assert (RHS_CALLS, st.nfe);
%! assert (ROOT_SAW_ALL && JAC_SAW_ALL && st.LSInfo.njeD > 0 && st.RootInfo.nge > 0);
%! ## HalyxSet replaces the data (the counter restarts from 1000); a stop
%! ## time alone leaves it as it is.
%! RHS_CALLS = 1000;
%! HalyxSet ("UserData", struct ("count", 1000, "k", 1));
%! HalyxSet ("StopTime", 4);
%! [s, t, y] = Halyx (5);
%! assert ([s, t], [1, 4]);
%! assert (y, exp (-4), 1e-7);
%! assert (ROOT_SAW_ALL && JAC_SAW_ALL && RHS_CALLS > 1000);
%! HalyxFree ();
%! assert (mislocked ("hxg"), false);
%! clear -global RHS_CALLS ROOT_SAW_ALL JAC_SAW_ALL

%!test
%! ## Functions by name, and data passed only when there is some.
%! HalyxInit ("named_rhs", "Adams", "Functional", 0, 1, HalyxSetOptions ("RelTol", 1e-8));
%! [~, t, y] = Halyx (1);
%! assert (y, exp (-2), 1e-6);
%! opts = HalyxSetOptions ("RelTol", 1e-8, "UserData", 4);
%! HalyxInit (@(t, y, k) -k * y, "Adams", "Functional", 0, 1, opts);
%! [~, t, y] = Halyx (1);
%! assert (y, exp (-4), 1e-6);
%! ## A cell {fun, nout} asks an anonymous function for its flag too.
%! HalyxInit ({@(t, y) deal (-y, 0), 2}, "Adams", "Functional", 0, 1, HalyxSetOptions ("RelTol", 1e-8));
%! [~, t, y] = Halyx (1);
%! assert (y, exp (-1), 1e-6);
%! HalyxFree ();

%!test
%! ## A recoverable flag makes the integrator retry with a smaller step and
%! ## the solution stays right; an unrecoverable one stops the solve.
%! global RHS_CALLS
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! RHS_CALLS = 0;
%! HalyxInit ({@(t, y) flaky_rhs (t, y, 1), 2}, "Adams", "Functional", 0, 1, opts);
%! [s, t, y] = Halyx (1);
%! assert (s, 0);
%! assert (y, exp (-1), 1e-7);
%! assert (HalyxGetStats ().nfe, RHS_CALLS);
%! RHS_CALLS = 0;
%! HalyxInit ({@(t, y) flaky_rhs (t, y, -1), 2}, "Adams", "Functional", 0, 1, opts);
%! msg = error_of (@() Halyx (1));
%! assert (regexp (msg, '^Error using ==> Halyx\nAt t = \S+, the right-hand side routine failed in an unrecoverable manner\.$'), 1);
%! RHS_CALLS = 0;
%! HalyxInit ({@(t, y) flaky_rhs (t, y, -1), 2}, "Adams", "Functional", 0, 1,
%!            HalyxSetOptions (opts, "ErrorMessages", false));
%! [s, t, y] = Halyx (1);
%! assert ({s, t, y}, {-1, [], []});
%! HalyxFree ();
%! clear -global RHS_CALLS

%!test
%! ## The monitor: call 0 at the start, call 1 after every internal step
%! ## with the step's time and state, call 2 at the end; its data is
%! ## replaced by its result. The output columns are interpolated and equal
%! ## those of a solve without monitor.
%! global MON_LOG
%! MON_LOG = zeros (0, 4);
%! tout = [0.3 0.35 1 2];
%! base = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1, base);
%! [~, t0, y0] = Halyx (tout);
%! opts = HalyxSetOptions (base, "MonitorFn", @logging_monitor, "MonitorData", struct ("calls", 0));
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1, opts);
%! [s, t, y] = Halyx (tout);
%! st = HalyxGetStats ();
%! assert ([s, t], [0, tout]);
%! assert (y, y0, 1e-13);
%! assert (MON_LOG(1, 1:3), [0, 0, 0]);
%! steps = MON_LOG(2:end, :);
%! assert (rows (steps), st.nst);
%! assert (all (steps(:, 1) == 1) && all (diff (steps(:, 2)) > 0));
%! assert (steps(end, 2), st.tcur);
%! assert (steps(:, 3), exp (-steps(:, 2)), 1e-7);
%! assert (MON_LOG(:, 4)', 0:st.nst);
%! ## A re-initialization ends and restarts monitoring; a new HalyxInit
%! ## ends it for the problem it replaces.
%! HalyxReInit (0, 1, opts);
%! assert (MON_LOG(end-1:end, 1:2), [2, 0; 0, 0]);
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1, base);
%! assert (MON_LOG(end, 1:3), [2, 0, 0]);
%! n = rows (MON_LOG);
%! HalyxFree ();
%! assert (rows (MON_LOG), n);
%! clear -global MON_LOG

%!test
%! ## A monitored solve that meets a root stores the state at the root time.
%! global MON_LOG
%! MON_LOG = zeros (0, 4);
%! opts = HalyxSetOptions ("RelTol", 1e-9, "AbsTol", 1e-12, "NumRoots", 1, "RootsFn", @(t, y) y - 0.5,
%!                         "MonitorFn", @logging_monitor, "MonitorData", struct ("calls", 0));
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, opts);
%! [s, t, y] = Halyx (1);
%! assert (s, 2);
%! assert ([t, y], [log(2), 0.5], 1e-8);
%! assert (MON_LOG(end, 1:2), [1, t]);
%! HalyxFree ();
%! assert (MON_LOG(end, 1), 2);
%! clear -global MON_LOG

%!test
%! ## An error raised by the right-hand side reaches the user with its own
%! ## message and identifier; the module works on, and a re-initialization
%! ## gives exactly the results of a fresh run.
%! global RHS_CALLS
%! opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10);
%! f = @(t, y) [y(2); -y(1)];
%! HalyxInit (f, "BDF", "Newton", 0, [1; 0], opts);
%! [~, t_fresh, y_fresh] = Halyx ([1 2 3]);
%! st_fresh = HalyxGetStats ();
%! RHS_CALLS = 0;
%! HalyxInit (@(t, y) failing_rhs (t, y, 25), "BDF", "Newton", 0, [1; 0], opts);
%! try
%!   Halyx ([1 2 3]);
%!   error ("no error");
%! catch err
%!   assert (err.identifier, "test:rhs");
%!   assert (err.message, "right-hand side failed at call 25");
%! end_try_catch
%! assert (mislocked ("hxg"), false);
%! RHS_CALLS = -Inf;   # no further failures
%! assert (HalyxReInit (0, [1; 0], opts), 0);
%! [s, t, y] = Halyx ([1 2 3]);
%! st = HalyxGetStats ();
%! assert ({s, t, y, st.nst, st.nfe}, {0, t_fresh, y_fresh, st_fresh.nst, st_fresh.nfe});
%! HalyxFree ();
%! clear -global RHS_CALLS

%!test
%! ## Errors raised by the root function, the Jacobian and the monitor
%! ## reach the user the same way.
%! raise = @(varargin) error ("test:user", "user function failed");
%! cases = {{"NumRoots", 1, "RootsFn", raise}
%!          {"JacobianFn", raise}
%!          {"LinearSolver", "Band", "UpperBwidth", 0, "LowerBwidth", 0, "JacobianFn", raise}};
%! for k = 1:numel (cases)
%!   HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1; 2], HalyxSetOptions (cases{k}{:}));
%!   try
%!     Halyx (1);
%!     error ("no error");
%!   catch err
%!     assert ({err.identifier, err.message}, {"test:user", "user function failed"});
%!   end_try_catch
%! endfor
%! HalyxFree ();

%!test
%! ## A monitor that fails is not called again: a failure in its initial
%! ## call leaves no final call to make; a failure in its final call still
%! ## lets the release complete.
%! opts = HalyxSetOptions ("MonitorFn", @(varargin) error ("test:mon", "monitor failed"),
%!                         "MonitorData", 1);
%! assert (error_of (@() HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1, opts)), "monitor failed");
%! HalyxFree ();
%! opts = HalyxSetOptions ("MonitorFn", @(call, varargin) assert (call != 2, "monitor failed"),
%!                         "MonitorData", 1);
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1, opts);
%! [s, t] = Halyx (1);
%! assert ([s, t], [0, 1]);
%! assert (error_of (@() HalyxFree ()), "monitor failed");
%! assert (error_of (@() hxg (40)), "hxg: HALYXS - Illegal attempt to call before HalyxInit.");
%! assert (error_of (@() HalyxFree ()), "");
%! assert (HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1), 0);
%! HalyxFree ();
%! assert (mislocked ("hxg"), false);

%!test
%! ## Results that cannot be used end the solve with a clear message, or
%! ## status -1 with "ErrorMessages" false; the module works on.
%! dense = {"JacobianFn"};
%! band = {"LinearSolver", "Band", "UpperBwidth", 1, "LowerBwidth", 0, "JacobianFn"};
%! roots = {"NumRoots", 2, "RootsFn"};
%! cases = {
%!   @(t, y) [y; 1], {}, "The right-hand side function returned 3 values; 2 are expected."
%!   @(t, y) y(1), {}, "The right-hand side function returned 1 values; 2 are expected."
%!   @(t, y) int32 (y), {}, "The right-hand side function returned a value of class int32; a full double vector is expected."
%!   @(t, y) -y * 1i, {}, "The right-hand side function returned complex values; real values are expected."
%!   @(t, y) {-y}, {}, "The right-hand side function returned a value of class cell; a full double vector is expected."
%!   {@(t, y) deal (-y, "x"), 2}, {}, "The flag (second output) of the right-hand side function is not a real number."
%!   {@(t, y) deal (-y, []), 2}, {}, "The flag (second output) of the right-hand side function is not a real number."
%!   @(t, y) -y, [roots, {@(t, y) y(1)}], "The root function returned 1 values; 2 are expected."
%!   @(t, y) -y, [dense, {@(t, y, fy) -eye (3)}], "The Jacobian function returned a 3-by-3 matrix; 2-by-2 is expected."
%!   @(t, y) -y, [dense, {@(t, y, fy) -[1; 1]}], "The Jacobian function returned a 2-by-1 matrix; 2-by-2 is expected."
%!   @(t, y) -y, [band, {@(t, y, fy) -ones (3, 2)}], "The band Jacobian function returned a 3-by-2 matrix; 2-by-2 is expected."
%!   @(t, y) -y, [band, {@(t, y, fy) single (-ones (2))}], "The band Jacobian function returned a value of class single; a full double matrix is expected."
%! };
%! for k = 1:rows (cases)
%!   [f, extra, msg] = cases{k, :};
%!   HalyxInit (f, "BDF", "Newton", 0, [1; 2], HalyxSetOptions (extra{:}));
%!   assert (error_of (@() Halyx (1)), ["Error using ==> Halyx\n" msg]);
%!   HalyxInit (f, "BDF", "Newton", 0, [1; 2], HalyxSetOptions (extra{:}, "ErrorMessages", false));
%!   [s, t, y] = Halyx (1);
%!   assert ({s, t, y}, {-1, [], []});
%! endfor
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, [1; 2]);
%! [s, t, y] = Halyx (1);
%! assert (s, 0);
%! HalyxFree ();

%!test
%! ## A recoverable flag from a user function may come with no result.
%! HalyxInit ({@(t, y) deal ([], 1), 2}, "Adams", "Functional", 0, 1,
%!            HalyxSetOptions ("ErrorMessages", false));
%! assert (Halyx (1), -1);   # it never succeeds: the integrator gives up
%! HalyxFree ();

%!test
%! ## A user function that calls the module while the module is working is
%! ## refused; the call ends with that error and the module works on.
%! msg = "HALYXS - Illegal attempt to call the module from inside one of its user functions.";
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1);
%! opts = HalyxSetOptions ("MonitorFn", @(varargin) HalyxGetStats (), "MonitorData", 1);
%! assert (error_of (@() HalyxReInit (0, 1, opts)), msg);
%! [s, t, y] = Halyx (1);   # a monitor that failed is not called again
%! assert ([s, t], [0, 1]);
%! HalyxInit (@(t, y) -y + 0 * HalyxGetStats ().nfe, "Adams", "Functional", 0, 1);
%! assert (error_of (@() Halyx (1)), msg);
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1);
%! [s, t, y] = Halyx (1);
%! assert (y, exp (-1), 1e-3);
%! HalyxFree ();
%! assert (mislocked ("hxg"), false);

%!function yd = hxg_cb_keeper (t, y, fy, how)
%!  ## Keeps its inputs of the previous call in the way given (as they are,
%!  ## as views of their data, in cells) with copies, and fails when a kept
%!  ## input changed since.
%!  persistent kept;
%!  if (isempty (t))
%!    kept = [];
%!    return;
%!  endif
%!  if (! isempty (kept))
%!    now = kept.values;
%!    if (strcmp (kept.how, "in a cell"))
%!      now = cellfun (@(c) c{1}, now, "uniformoutput", false);
%!    endif
%!    if (! isequal (cellfun (@(v) v(:), now, "uniformoutput", false), kept.copies))
%!      error ("hxg:kept", "an input kept from the call at t = %g changed", kept.copies{1});
%!    endif
%!  endif
%!  switch (how)
%!    case "as is"
%!      values = {t, y, fy};
%!    case "data"
%!      values = {t(:), y(:), reshape(fy, 1, [])};
%!    otherwise
%!      values = {{t}, {y}, {fy}};
%!  endswitch
%!  kept = struct ("how", how, "values", {values}, "copies", {{t + 0, y + 0, fy + 0}});
%!  yd = -fy;
%!endfunction

%!test
%! ## Inputs that a user function keeps are never overwritten by the
%! ## module's later calls (it refills only inputs that nobody holds).
%! for how = {"as is", "data", "in a cell"}
%!   hxg_cb_keeper ([], [], [], "");
%!   jac = @(t, y, fy) -eye (2) + 0 * sum (hxg_cb_keeper (t, y, fy, how{1}));
%!   opts = HalyxSetOptions ("JacobianFn", jac, "RootsFn", @(t, y) hxg_cb_keeper (t, y, y, how{1}),
%!                           "NumRoots", 2);
%!   HalyxInit (@(t, y) hxg_cb_keeper (t, y, y, how{1}), "BDF", "Newton", 0, [1; 2], opts);
%!   [s, t, y] = Halyx (1);
%!   HalyxFree ();
%!   assert ([s, t], [0, 1]);
%!   assert (y, [1; 2] * exp (-1), 1e-2);
%! endfor
%! hxg_cb_keeper ([], [], [], "");
