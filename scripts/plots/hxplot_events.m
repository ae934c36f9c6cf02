## -*- texinfo -*-
## @deftypefn {} {} hxplot_events (@var{file})
## Plot the trajectory of the bouncing ball of the example hxg_events into
## the PNG @var{file}: hxode stops at each impact (a terminal event on the
## falling height), the velocity is reversed and scaled by the restitution
## coefficient, and the solve goes on from there.
## @end deftypefn
function hxplot_events (file)
  g0 = 9.81;
  c = 0.9;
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
