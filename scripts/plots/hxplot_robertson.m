## -*- texinfo -*-
## @deftypefn {} {} hxplot_robertson (@var{file})
## Plot the concentrations of Robertson's reaction (the example
## hxg_robertson) on a logarithmic time axis, y2 scaled by 1e4 as usual,
## solved with hxode, into the PNG @var{file}.
## @end deftypefn
function hxplot_robertson (file)
  f = @(t, y) [-0.04*y(1) + 1e4*y(2)*y(3); 0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2; 3e7*y(2)^2];
  opts = odeset ("RelTol", 1e-6, "AbsTol", [1e-10 1e-16 1e-10]);
  [t, y] = hxode (f, [0 4e10], [1 0 0], opts);
  fig = hxplot_figure ();
  keep = t > 0;
  semilogx (t(keep), y(keep, 1), "-", t(keep), 1e4 * y(keep, 2), "--", t(keep), y(keep, 3), "-.",
            "linewidth", 1.5);
  set (gca, "xtick", 10 .^ (-6:2:10), "fontsize", 11);
  xlim ([1e-6 4e10]);
  grid on;
  xlabel ("t");
  ylabel ("concentration");
  legend ("y_1", "10^4 y_2", "y_3", "location", "east");
  title (sprintf ("Robertson's reaction: hxode, %d steps", numel (t) - 1));
  hxplot_save (fig, file);
endfunction
