## Event location: a ball dropped from height 10 bounces with restitution
## coefficient 0.9. The integration stops at each root of g = height
## (falling through zero), the velocity is reversed and scaled, and the
## problem is re-initialized from the root. The exact bounce times are
## t1 = sqrt(2 h / g0) and t(k+1) = t(k) + 2 c^k v1 / g0 with v1 = g0 t1.
## Run it from Octave after halyxs_setup ().

g0 = 9.81;
c = 0.9;
ball = @(t, y) [y(2); -g0];
opts = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12, "NumRoots", 1,
                        "RootsFn", @(t, y) y(1));
HalyxInit (ball, "Adams", "Functional", 0, [10; 0], opts);

t1 = sqrt (2 * 10 / g0);
exact = t1 + [0, cumsum(2 * c.^(1:4) * g0 * t1 / g0)];
printf ("Bouncing ball: event location on height = 0\n\n");
printf ("%7s %16s %16s %12s %10s\n", "bounce", "t (found)", "t (exact)", "difference", "velocity");
for k = 1:5
  [status, t, y] = Halyx (100);
  if (status != 2)
    error ("hxg_events: no root before t = 100 (status %d)", status);
  endif
  stats = HalyxGetStats ();
  printf ("%7d %16.10f %16.10f %12.2e %10.5f\n", k, t, exact(k), t - exact(k), y(2));
  HalyxReInit (t, [0; -c * y(2)], opts);
endfor
printf ("\nroot function evaluations in the last stage: %d, direction %+d\n",
        stats.RootInfo.nge, stats.RootInfo.roots);
HalyxFree ();
