## A tour of HALYXS from Octave: set a problem up, integrate it, read the
## results and the data back, find events, and handle errors. Run it with
## scripts/demo.sh hxg_tour, or from Octave after halyxs_setup ().

## 1. A stiff problem: Robertson's kinetics, with BDF and Newton iteration.
##    The options are made by HalyxSetOptions (not odeset).
f = @(t, y) [-0.04*y(1) + 1e4*y(2)*y(3); 0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; 3e7*y(2)^2];
opts = HalyxSetOptions ("RelTol", 1e-6, "AbsTol", [1e-8; 1e-14; 1e-6]);
HalyxInit (f, "BDF", "Newton", 0, [1; 0; 0], opts);
tout = 0.4 * 10 .^ (0:4);
[status, t, y] = Halyx (tout);
printf ("1. Robertson kinetics, status %d\n", status);
printf ("   t = %-8g y = %10.4e %10.4e %10.4e\n", [t; y]);

## 2. What the integrator knows about its last step.
stats = HalyxGetStats ();
printf ("2. %d steps, %d right-hand side calls, last order %d, last step %.3g\n",
        stats.nst, stats.nfe, stats.qlast, stats.hlast);
printf ("   y'(t = %g) = %s\n", t(end), mat2str (HalyxGet ("DerivSolution", t(end), 1)', 4));

## 3. A Jacobian written as a function of (t, y) is fine: it is called
##    without fy.
jac = @(t, y) [-0.04, 1e4*y(3), 1e4*y(2); 0.04, -1e4*y(3) - 6e7*y(2), -1e4*y(2); 0, 6e7*y(2), 0];
HalyxReInit (0, [1; 0; 0], HalyxSetOptions (opts, "JacobianFn", jac));
[status, t, y] = Halyx (tout(end));
stats = HalyxGetStats ();
printf ("3. with the user Jacobian: y(%g) = %s, %d Jacobian calls\n", t, mat2str (y', 4),
        stats.LSInfo.njeD);

## 4. Events: a falling ball stops where its height crosses zero. Without
##    "NumRoots", the root function is called once at t0 to count its
##    values.
ball = @(t, y) [y(2); -9.81];
HalyxInit (ball, "Adams", "Functional", 0, [10; 0],
           HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "RootsFn", @(t, y) y(1)));
[status, t, y] = Halyx (100);
printf ("4. status %d: the ball lands at t = %.8f (exact %.8f) with speed %.4f\n",
        status, t, sqrt (2 * 10 / 9.81), -y(2));

## 5. Data: the user data that the functions update, and the data that a
##    monitor collects after every step, are read back with HalyxGet.
count = @(t, y, d) deal (-y, 0, struct ("calls", d.calls + 1));
record = @(call, t, y, yQ, yS, d) setfield (d, "t", [d.t, t(call == 1)]);
HalyxInit ({count, 3}, "BDF", "Newton", 0, 1,
           HalyxSetOptions ("UserData", struct ("calls", 0), "MonitorFn", {record, 1},
                            "MonitorData", struct ("t", [])));
[status, t, y] = Halyx (2);
d = HalyxGet ("UserData");
m = HalyxGet ("MonitorData");
printf ("5. y(2) = %.6f (exact %.6f); %d right-hand side calls, %d steps seen by the monitor\n",
        y, exp (-2), d.calls, numel (m.t));

## 6. Errors carry the identifier halyxs:FUNCTION, and an illegal value is
##    followed by the valid ones.
try
  HalyxInit (f, "bdf", "Newton", 0, [1; 0; 0]);
catch err
  printf ("6. %s:\n   %s\n", err.identifier, strrep (err.message, "\n", "\n   "));
end_try_catch
try
  HalyxInit (f, "BDF", "Newton", 0, [1; NaN; 0]);
catch err
  printf ("   %s:\n   %s\n", err.identifier, err.message);
end_try_catch

## 7. Release everything; a second HalyxFree does nothing.
HalyxFree ();
HalyxFree ();
printf ("7. released; module locked: %d\n", mislocked ("hxg"));
