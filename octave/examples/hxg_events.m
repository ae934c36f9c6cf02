## Event location: a ball dropped from height 10 bounces with restitution
## coefficient 0.9. The integration stops at each root of g = height
## (falling through zero), the velocity is reversed and scaled, and the
## problem is re-initialized from the root. The exact bounce times are
## t1 = sqrt(2 h / g0) and t(k+1) = t(k) + 2 c^k v1 / g0 with v1 = g0 t1.
## Run it from Octave after halyxs_setup ():
##   hxg_events ()              prints the bounces against the exact times
##   hxg_events ("png", DIR)    also draws the ball's height over the five
##                              bounces into DIR/events.png, without a
##                              display

function hxg_events (varargin)
  file = hxplot_file ("hxg_events", varargin, "events");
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
  if (! isempty (file))
    plot_trajectory (g0, c, file);
  endif
endfunction

## The same bounces with hxode: a terminal event on the falling height
## ends each flight, which starts again from the impact with the velocity
## reversed and scaled; every step with 31 points inside it.
function plot_trajectory (g0, c, file)
  opts = odeset ("RelTol", 1e-10, "AbsTol", 1e-12, "Events", @(t, y) deal (y(1), 1, -1),
                 "Refine", 32);
  ball = @(t, y) [y(2); -g0];
  t0 = 0;
  y0 = [10 0];
  t = t0;
  y = y0;
  te = [];
  for bounce = 1:5
    [tk, yk, tek, yek] = hxode (ball, [t0 100], y0, opts);
    t = [t; tk(2:end)];
    y = [y; yk(2:end, :)];
    te(end+1) = tek(end);
    t0 = tek(end);
    y0 = [0, -c * yek(end, 2)];
  endfor
  fig = hxplot_figure ();
  plot (t, y(:, 1), "-", te, zeros (size (te)), "o", "linewidth", 1.5);
  set (gca, "fontsize", 11);
  grid on;
  xlabel ("t");
  ylabel ("height");
  title ("Bouncing ball: a terminal event at each impact");
  hxplot_save (fig, file);
endfunction
