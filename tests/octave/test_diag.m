## The linear solver "Diag" as users call it: on weakly coupled stiff
## decays it agrees with "Dense" and with lsode at tight tolerance while
## making far fewer right-hand side calls than the dense difference-quotient
## Jacobian; its "LSInfo" statistics; switching solvers at a
## re-initialization; functional iteration leaves it unused; a failure of
## the right-hand side inside its setup reaches the user with its message.

%!shared n, f, y0
%! ## y_i' = -k_i y_i + c (y_(i-1) - 2 y_i + y_(i+1)), rates 1 to 1e4, c = 0.01.
%! n = 150;
%! k = logspace (0, 4, n)';
%! c = 0.01;
%! f = @(t, y) -k .* y + c * ([0; y(1:end-1)] - 2 * y + [y(2:end); 0]);
%! y0 = ones (n, 1);

%!function opts = tight (ls)
%!  opts = HalyxSetOptions ("LinearSolver", ls, "RelTol", 1e-9, "AbsTol", 1e-12,
%!                          "MaxNumSteps", 100000);
%!endfunction

%!function [y, st] = solve_with (f, y0, ls, tout)
%!  HalyxInit (f, "BDF", "Newton", 0, y0, tight (ls));
%!  [s, t, y] = Halyx (tout);
%!  assert (s, 0);
%!  st = HalyxGetStats ();
%!  HalyxFree ();
%!endfunction

%!test
%! tout = [0.5 2];
%! [yd, sd] = solve_with (f, y0, "Diag", tout);
%! [yf, sf] = solve_with (f, y0, "Dense", tout);
%! ## Agreement within the tolerances: relative, and absolute for the
%! ## components that have decayed below the absolute tolerance.
%! close = @(a, b) all (abs (a(:) - b(:)) <= 1e-6 * abs (b(:)) + 1e-11);
%! assert (close (yd, yf));
%! lsode_options ("relative tolerance", 1e-11);
%! lsode_options ("absolute tolerance", 1e-14);
%! yl = lsode (@(y, t) f (t, y), y0, [0 tout])(2:end, :)';
%! assert (close (yd, yl));
%! assert (close (yf, yl));
%! assert (fieldnames (sd.LSInfo)', {"name", "nfeDI"});
%! assert (sd.LSInfo.name, "Diag");
%! ## One call per setup; all the calls together stay below those of the
%! ## dense Jacobians alone.
%! assert (sd.LSInfo.nfeDI, sd.nsetups);
%! assert (sd.nfe + sd.LSInfo.nfeDI < sf.LSInfo.nfeD);

%!test
%! ## A re-initialization can change the solver in both directions, and
%! ## the counters start again.
%! HalyxInit (f, "BDF", "Newton", 0, y0, HalyxSetOptions ("LinearSolver", "Dense"));
%! Halyx (0.1);
%! HalyxReInit (0, y0, HalyxSetOptions ("LinearSolver", "Diag"));
%! [s, t, y1] = Halyx (0.1);
%! st = HalyxGetStats ();
%! assert (st.LSInfo.name, "Diag");
%! assert (st.LSInfo.nfeDI, st.nsetups);
%! HalyxReInit (0, y0, HalyxSetOptions ("LinearSolver", "Dense"));
%! [s, t, y2] = Halyx (0.1);
%! assert (fieldnames (HalyxGetStats ().LSInfo)', {"name", "njeD", "nfeD"});
%! HalyxFree ();
%! assert (y1, y2, 1e-5);

%!test
%! ## Functional iteration attaches no linear solver: "LSInfo" is empty.
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1, HalyxSetOptions ("LinearSolver", "Diag"));
%! [s, t, y] = Halyx (1);
%! assert (s, 0);
%! assert (y, exp (-1), 1e-3);
%! assert (isempty (HalyxGetStats ().LSInfo));
%! HalyxFree ();

%!function [yd, flag, data] = fail_in_setup (t, y, data)
%!  ## Fails unrecoverably on the first call at a time already seen once
%!  ## after t = 0: the first step's prediction is evaluated first, the
%!  ## diagonal estimate at the same time right after it.
%!  yd = -y;
%!  flag = 0;
%!  if (t > 0)
%!    if (t == data.t)
%!      flag = -1;
%!    endif
%!    data.t = t;
%!  endif
%!endfunction

%!test
%! HalyxInit (@fail_in_setup, "BDF", "Newton", 0, [1; 2],
%!            HalyxSetOptions ("LinearSolver", "Diag", "UserData", struct ("t", -1)));
%! try
%!   Halyx (1);
%!   msg = "";
%! catch err
%!   msg = err.message;
%! end_try_catch
%! HalyxFree ();
%! assert (msg, "Error using ==> HXDiagSetup\nThe right-hand side routine failed in an unrecoverable manner.");
